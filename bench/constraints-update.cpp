// Benchmark of one constraints update (a panel's refresh: the whole control
// table enabled, then UpdateUIConstraintsPPDArgument) beside libcups'
// ppdConflicts on the same PPD with the same choices marked.
//
// Two PPDs: the sample PPD of the 770 series as it is, and the sample with its
// constraints replaced by 4096 generated ones, each naming one of the
// finishing panel's options as option2 and any panel option (or PageSize) as
// option1, so that the finishing panel selects all of them. Each panel of the
// three is updated on each PPD. The choices of every panel option are drawn
// once (for the generated PPD, the choices its constraints were made for),
// stored in the panels' model dictionaries and marked in the PPD; a few
// updates then settle the moves the constraints force, so that the timed
// updates and ppdConflicts see one fixed set of marks.
//
// Prints Google Benchmark's table, then a summary with the update's CPU time,
// the CPU time of ppdConflicts and their ratio for every panel and PPD, and
// for the finishing panel's refresh right after the user picked a forbidden
// choice (the update moves that control; writing the move marks the PPD,
// and libcups' ppdMarkOption checks all conflicts once more).
//
// Last, the security panel as the print dialog loads it (its built bundle, on
// the sample PPD, secure print with an ID and a password): one keystroke in
// the ID field and the panel's whole refresh when the field is committed
// (entries written with the password enciphered, constraints, entries read
// back and deciphered, enabling rules). Target: under 1 ms. The sample key
// configuration is used unless QV_CIPHER_CONFIG names another.

#include <benchmark/benchmark.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <cstdlib>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdeframework/constraints/ui-constraints.h"
#include "pdeframework/context/core-context.h"
#include "pdeframework/context/model-dictionary.h"
#include "pdeframework/context/system-log.h"
#include "pdeframework/controls/headless-check-box.h"
#include "pdeframework/controls/headless-pop-up-button.h"
#include "pdeframework/controls/headless-text-field.h"
#include "pdeframework/host/host-callback.h"
#include "pdeframework/host/plugin-module.h"
#include "pdeframework/table/control-table.h"
#include "pdeframework/table/value-helpers.h"

namespace {

// The number of constraints in the generated PPD.
constexpr int kGeneratedConstraints = 4096;

struct PPDCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PPDFile = std::unique_ptr<ppd_file_t, PPDCloser>;

// One control of a panel: id, option keyword, and whether it is a check box;
// every pop-up has a label whose id is the pop-up's plus 50.
struct PanelOption {
  std::int16_t id;
  const char* keyword;
  bool checkBox;
};

struct PanelLayout {
  const char* name;
  const char* modelKey;
  std::vector<PanelOption> options;
};

const PanelLayout kPanels[] = {
    {"security",
     "770",
     {{400, "WaitMode", false},
      {401, "QVAuthentication", true},
      {402, "QVSectionManagement", true}}},
    {"finishing",
     "750",
     {{300, "QVCollate", true},
      {301, "Offset", true},
      {302, "QVDuplex", true},
      {304, "OutputBin", false},
      {305, "Binding", false},
      {306, "Combination", false},
      {307, "Staple", false},
      {308, "Punch", false},
      {309, "Fold", false}}},
    {"setup",
     "750",
     {{100, "MediaType", false},
      {101, "FrontCoverPage", false},
      {102, "BackCoverPage", false},
      {103, "CoverTray", false},
      {104, "TransparencyInterleave", false},
      {105, "OHPOpTray", false}}},
};

// A small fixed pseudo-random sequence, so that every run draws the same.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : state_(seed) {}
  std::uint32_t below(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

 private:
  std::uint32_t state_;
};

// The choice keywords of a PPD option.
std::vector<std::string> Choices(ppd_file_t* ppd, const char* keyword) {
  std::vector<std::string> choices;
  if (ppd_option_t* option = ppdFindOption(ppd, keyword)) {
    for (int i = 0; i < option->num_choices; ++i) {
      choices.emplace_back(option->choices[i].choice);
    }
  }
  return choices;
}

// The choice of every panel option in a dialog: option keyword to choice.
using Selection = std::map<std::string, std::string>;

// Draws a choice for every panel option of the PPD.
Selection DrawSelection(ppd_file_t* ppd, std::uint32_t seed) {
  Draw draw(seed);
  Selection selection;
  for (const PanelLayout& panel : kPanels) {
    for (const PanelOption& option : panel.options) {
      const std::vector<std::string> choices = Choices(ppd, option.keyword);
      if (!choices.empty()) {
        selection[option.keyword] = choices[draw.below(static_cast<std::uint32_t>(choices.size()))];
      }
    }
  }
  return selection;
}

// Writes the sample PPD with its constraints replaced by generated ones, and
// gives the selection they were made for: about half of them apply to it,
// and none forbids a choice it holds, so an update with these choices moves
// no control and every update does the same work.
Selection WriteGeneratedPPD(const std::string& samplePath, const std::filesystem::path& path) {
  PPDFile sample(ppdOpenFile(samplePath.c_str()));
  if (!sample) {
    throw std::runtime_error("cannot open the sample PPD " + samplePath);
  }
  Selection selection = DrawSelection(sample.get(), 770);
  selection["PageSize"] = "A4";  // the document's paper
  std::vector<const char*> firsts = {"PageSize"};
  std::vector<const char*> seconds;
  for (const PanelLayout& panel : kPanels) {
    for (const PanelOption& option : panel.options) {
      firsts.push_back(option.keyword);
      if (std::strcmp(panel.name, "finishing") == 0) {
        seconds.push_back(option.keyword);
      }
    }
  }

  std::ifstream in(samplePath);
  std::ofstream out(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("*UIConstraints:", 0) != 0 && line.rfind("*NonUIConstraints:", 0) != 0) {
      out << line << "\n";
    }
  }
  Draw draw(750);
  for (int written = 0; written < kGeneratedConstraints;) {
    const char* option1 = firsts[draw.below(static_cast<std::uint32_t>(firsts.size()))];
    const char* option2 = seconds[draw.below(static_cast<std::uint32_t>(seconds.size()))];
    if (std::strcmp(option1, option2) == 0) {
      continue;
    }
    const std::vector<std::string> choices1 = Choices(sample.get(), option1);
    std::vector<std::string> choices2 = Choices(sample.get(), option2);
    std::erase(choices2, selection[option2]);
    if (choices1.empty() || choices2.empty()) {
      continue;
    }
    const std::string& choice1 =
        draw.below(2) == 0 ? selection[option1]
                           : choices1[draw.below(static_cast<std::uint32_t>(choices1.size()))];
    out << "*UIConstraints: *" << option1 << " " << choice1 << " *" << option2;
    if (draw.below(32) != 0) {
      out << " " << choices2[draw.below(static_cast<std::uint32_t>(choices2.size()))];
    }
    out << "\n";
    ++written;
  }
  return selection;
}

// One headless panel on a dialog: its widgets, control table, key table and
// constraints list, created as the panel creates them.
class BenchPanel {
 public:
  BenchPanel(const PanelLayout& layout, ppd_file_t* ppd, qv::HostCallback& host) : layout_(layout) {
    session_.object = &host;
    session_.Context = &context_;
    std::vector<CTblCreationRow> rows;
    for (const PanelOption& option : layout.options) {
      if (option.checkBox) {
        widgets_.push_back(std::make_unique<qv::HeadlessCheckBox>(option.keyword));
        rows.push_back({option.id, widgets_.back().get(), PDEControlKindCheckBox, option.keyword});
        continue;
      }
      auto popUp = std::make_unique<qv::HeadlessPopUpButton>(option.keyword);
      const std::vector<std::string> choices = Choices(ppd, option.keyword);
      for (std::size_t i = 0; i < choices.size(); ++i) {
        popUp->addItemWithTitle(choices[i]);
        popUp->itemAtIndex(static_cast<int>(i))->setRepresentedObject(choices[i]);
      }
      widgets_.push_back(std::move(popUp));
      rows.push_back({option.id, widgets_.back().get(), PDEControlKindPopup, option.keyword});
      widgets_.push_back(std::make_unique<qv::HeadlessTextField>(qv::ControlKind::StaticText));
      rows.push_back({static_cast<std::int16_t>(option.id + 50), widgets_.back().get(),
                      PDEControlKindStaticText, option.keyword});
    }
    CTblCreate(&table_, rows.data(), static_cast<int>(rows.size()), ppd);

    related_.resize(layout.options.size());
    keyTable_.resize(layout.options.size() + 1);
    for (std::size_t i = 0; i < layout.options.size(); ++i) {
      const PanelOption& option = layout.options[i];
      std::strcpy(keyTable_[i].keyword, option.keyword);
      keyTable_[i].controlID = option.id;
      if (!option.checkBox) {
        related_[i] = {option.id + 50, -1};
        relatedLists_.push_back({1, related_[i].data()});
      }
    }
    for (std::size_t i = 0, list = 0; i < layout.options.size(); ++i) {
      if (!layout.options[i].checkBox) {
        keyTable_[i].related = &relatedLists_[list++];
      }
    }

    PDECoreOnInitialize(&session_, layout.modelKey);
    UIConstraintsPPDInitializeArgument(ppd, &context_.CstList);
    local_ = CreateUIConstrainstPPDListForEveryUserPaneArgument(keyTable_.data(), &localCount_,
                                                                &context_.CstList);
  }
  ~BenchPanel() {
    ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&context_.CstList);
    UIConstraintsPPDFinalize(&context_.CstList);
    CTblRelease(&table_);
  }

  // Stores and shows a choice, and marks it in the PPD, as the user's choice.
  void choose(ppd_file_t* ppd, const PanelOption& option, const std::string& choice) {
    PDECoreGetModelDictionary(&session_)->set(std::string(option.keyword), choice);
    ppdMarkOption(ppd, option.keyword, choice.c_str());
  }

  // The panel's constraints refresh.
  void update() {
    mEnableALL(table_.get());
    UpdateUIConstraintsPPDArgument(local_, localCount_, keyTable_.data(),
                                   static_cast<std::int32_t>(layout_.options.size()), table_.get(),
                                   &session_);
  }

  // The choice the model dictionary holds for an option.
  std::string ticket(const char* keyword) {
    const qv::Value value = PDECoreGetModelDictionary(&session_)->get(std::string(keyword));
    const std::string* text = value.asString();
    return text != nullptr ? *text : std::string();
  }

  std::int32_t localCount() const { return localCount_; }
  const PanelLayout& layout() const { return layout_; }

 private:
  const PanelLayout& layout_;
  PDECoreContext context_;
  PDESession session_;
  std::vector<std::unique_ptr<qv::Control>> widgets_;
  std::vector<std::array<std::int32_t, 2>> related_;
  std::vector<UIConstraintsRelatedControls> relatedLists_;
  std::vector<UIConstraintsKeyTableRow> keyTable_;
  std::unique_ptr<CTbl> table_;
  UIConstraintRecord* local_ = nullptr;
  std::int32_t localCount_ = 0;
};

// A dialog on one PPD with the three panels, every panel option chosen (as
// `selection` says, or drawn).
struct BenchDialog {
  BenchDialog(const std::string& path, std::uint32_t seed, Selection selection = {})
      : ppd(ppdOpenFile(path.c_str())) {
    if (!ppd) {
      throw std::runtime_error("cannot open " + path);
    }
    ppdMarkDefaults(ppd.get());
    host.setPPD(ppd.get());
    host.session().setCurrentPrinter(qv::Printer{"TALVERIN_770"});
    host.document() = qv::PageFormat(qv::Paper{"iso-a4"}, kPMPortrait, PMRect{0, 0, 842, 595});
    if (selection.empty()) {
      selection = DrawSelection(ppd.get(), seed);
    }
    for (const PanelLayout& layout : kPanels) {
      panels.push_back(std::make_unique<BenchPanel>(layout, ppd.get(), host));
      for (const PanelOption& option : layout.options) {
        panels.back()->choose(ppd.get(), option, selection[option.keyword]);
      }
    }
    // Let the moves the constraints force settle.
    for (int round = 0; round < 8; ++round) {
      for (auto& panel : panels) {
        panel->update();
      }
    }
  }

  // Finds a pop-up option of the panel and a choice that the constraints
  // forbid with this selection: chosen by the user, the next update moves the
  // control off it. False when there is none.
  bool findForbiddenChoice(BenchPanel& panel, const PanelOption** option, std::string* choice) {
    for (const PanelOption& candidate : panel.layout().options) {
      if (candidate.checkBox) {
        continue;
      }
      const std::string held = panel.ticket(candidate.keyword);
      for (const std::string& other : Choices(ppd.get(), candidate.keyword)) {
        panel.choose(ppd.get(), candidate, other);
        panel.update();
        const bool moved = panel.ticket(candidate.keyword) != other;
        panel.choose(ppd.get(), candidate, held);
        panel.update();
        if (moved) {
          *option = &candidate;
          *choice = other;
          return true;
        }
      }
    }
    return false;
  }

  PPDFile ppd;
  qv::HostCallback host;
  std::vector<std::unique_ptr<BenchPanel>> panels;
};

// The security panel loaded from its built bundle on a dialog of its own,
// with secure print chosen and an ID and a password typed, so that every
// refresh writes, enciphers, reads back and deciphers its entries.
class SecurityPanelBench {
 public:
  explicit SecurityPanelBench(const std::string& ppdPath) : ppd_(ppdOpenFile(ppdPath.c_str())) {
    // 1. The dialog on the PPD.
    if (!ppd_) {
      throw std::runtime_error("cannot open " + ppdPath);
    }
    ppdMarkDefaults(ppd_.get());
    host_.setPPD(ppd_.get());
    host_.session().setCurrentPrinter(qv::Printer{"TALVERIN_770"});
    host_.document() = qv::PageFormat(qv::Paper{"iso-a4"}, kPMPortrait, PMRect{0, 0, 842, 595});

    // 2. The plug-in and its panel, as the print dialog makes them.
    const std::string bundle = std::string(QV_PLUGIN_FOLDER) + "/SecurityPane.plugin";
    module_ = qv::PlugInModule::load(qv::Bundle::bundleWithPath(bundle));
    plugIn_ = module_ ? module_->createPlugIn() : nullptr;
    auto panels =
        plugIn_ ? plugIn_->PDEPanelsForType(kGeneralPrintDialogTypeIDStr, &host_) : std::nullopt;
    if (!panels || panels->size() != 1) {
      throw std::runtime_error("cannot make the security panel from " + bundle);
    }
    panel_ = std::move(panels->front());
  }

  // Secure print, an ID and a password; false when the panel refuses them.
  bool prepare() {
    auto* waitMode = static_cast<qv::HeadlessPopUpButton*>(control("waitModePopUp"));
    auto* password = static_cast<qv::HeadlessTextField*>(control("securePasswordEditText"));
    id_ = static_cast<qv::HeadlessTextField*>(control("secureIDEditText"));
    if (waitMode->userSelectItem(waitMode->indexOfItemWithRepresentedObject("secure")) !=
            qv::UserActionResult::Done ||
        id_->userType("1234") != qv::UserActionResult::Done ||
        id_->userEndEditing() != qv::UserActionResult::Done ||
        password->userType("pw12") != qv::UserActionResult::Done ||
        password->userEndEditing() != qv::UserActionResult::Done) {
      return false;
    }
    return true;
  }

  // The panel first, then the model dictionary it made, then its module.
  ~SecurityPanelBench() {
    panel_.reset();
    const qv::DictionaryRef settings = host_.settings().dictionary();
    while (!settings->isEmpty()) {
      settings->remove(settings->entries().back().first);
    }
    plugIn_.reset();
    module_.reset();
  }

  // One keystroke in the ID field (a fifth digit, or erasing it again), then
  // Return: the field's action refreshes the panel.
  void keystrokeAndRefresh() {
    typed_ = !typed_;
    if (typed_) {
      id_->userType("5");
    } else {
      id_->userDeleteBackward();
    }
    id_->userEndEditing();
  }

 private:
  // A control of the panel by field name.
  qv::Control* control(const char* name) {
    qv::Control* found = panel_->panelView()->controlNamed(name);
    if (found == nullptr) {
      throw std::runtime_error(std::string("the security panel has no ") + name);
    }
    return found;
  }

  PPDFile ppd_;
  qv::HostCallback host_;
  std::unique_ptr<qv::PlugInModule> module_;
  std::unique_ptr<PDEPlugIn> plugIn_;
  std::unique_ptr<PDEPanel> panel_;
  qv::HeadlessTextField* id_ = nullptr;
  bool typed_ = false;
};

// Google Benchmark's console table, with each run's CPU time per iteration kept.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        nanoseconds[run.benchmark_name()] =
            run.cpu_accumulated_time * 1e9 / static_cast<double>(run.iterations);
      }
    }
  }
  std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qv::SystemLog::shared().setSyslogEnabled(false);
  qv::SystemLog::shared().setStandardErrorEnabled(false);

  const std::string samplePath = QV_SAMPLE_PPD;
  const std::filesystem::path generatedPath =
      std::filesystem::temp_directory_path() /
      ("qv-constraints-" + std::to_string(::getpid()) + ".ppd");
  std::vector<std::pair<std::string, std::unique_ptr<BenchDialog>>> dialogs;
  try {
    const Selection selection = WriteGeneratedPPD(samplePath, generatedPath);
    dialogs.emplace_back("sample", std::make_unique<BenchDialog>(samplePath, 1));
    dialogs.emplace_back("generated-4096",
                         std::make_unique<BenchDialog>(generatedPath.string(), 2, selection));
  } catch (const std::exception& error) {
    std::cerr << "constraints-update: " << error.what() << "\n";
    std::filesystem::remove(generatedPath);
    return 1;
  }
  std::filesystem::remove(generatedPath);

  // The security panel enciphers with the sample keys unless told otherwise.
  setenv("QV_CIPHER_CONFIG", QV_SAMPLE_KEY_CONFIG, 0);
  std::unique_ptr<SecurityPanelBench> security;
  try {
    security = std::make_unique<SecurityPanelBench>(samplePath);
    if (!security->prepare()) {
      throw std::runtime_error("cannot type into the security panel");
    }
  } catch (const std::exception& error) {
    std::cerr << "constraints-update: " << error.what() << "\n";
    return 1;
  }
  benchmark::RegisterBenchmark("keystroke-and-refresh/sample/security",
                               [&security](benchmark::State& state) {
                                 for (auto _ : state) {
                                   security->keystrokeAndRefresh();
                                 }
                               })
      ->Unit(benchmark::kMicrosecond);

  for (auto& [ppdName, dialog] : dialogs) {
    BenchDialog* bench = dialog.get();
    benchmark::RegisterBenchmark(("ppdConflicts/" + ppdName).c_str(), [bench](
                                                                          benchmark::State& state) {
      for (auto _ : state) {
        benchmark::DoNotOptimize(ppdConflicts(bench->ppd.get()));
      }
    })->Unit(benchmark::kMicrosecond);
    for (auto& panel : bench->panels) {
      BenchPanel* target = panel.get();
      benchmark::RegisterBenchmark(("update/" + ppdName + "/" + target->layout().name).c_str(),
                                   [target](benchmark::State& state) {
                                     for (auto _ : state) {
                                       target->update();
                                     }
                                     state.counters["constraints"] = target->localCount();
                                   })
          ->Unit(benchmark::kMicrosecond);
    }

    // The refresh right after the user picked a forbidden choice: the update
    // moves that control (and writes and marks the move).
    BenchPanel* finishing = bench->panels[1].get();
    const PanelOption* option = nullptr;
    std::string forbidden;
    if (bench->findForbiddenChoice(*finishing, &option, &forbidden)) {
      const std::string held = finishing->ticket(option->keyword);
      benchmark::RegisterBenchmark(
          ("update-with-move/" + ppdName + "/finishing").c_str(),
          [bench, finishing, option, forbidden, held](benchmark::State& state) {
            for (auto _ : state) {
              state.PauseTiming();
              finishing->choose(bench->ppd.get(), *option, forbidden);
              state.ResumeTiming();
              finishing->update();
            }
            finishing->choose(bench->ppd.get(), *option, held);
            finishing->update();
            state.SetLabel(std::string(option->keyword) + " " + forbidden);
          })
          ->Unit(benchmark::kMicrosecond);
    }
  }

  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // CPU time per iteration: the machine may be shared, and the ratio is
  // of work done, not of waiting.
  std::printf("\nCPU time per update and per ppdConflicts on the same PPD and marks:\n");
  std::printf("%-16s %-22s %12s %12s %18s %7s\n", "PPD", "update", "constraints", "update (us)",
              "ppdConflicts (us)", "ratio");
  for (auto& [ppdName, dialog] : dialogs) {
    const auto conflicts = reporter.nanoseconds.find("ppdConflicts/" + ppdName);
    if (conflicts == reporter.nanoseconds.end()) {
      continue;
    }
    auto print = [&](const std::string& name, const std::string& shown, std::int32_t count) {
      const auto update = reporter.nanoseconds.find(name);
      if (update != reporter.nanoseconds.end()) {
        std::printf("%-16s %-22s %12d %12.1f %18.1f %7.2f\n", ppdName.c_str(), shown.c_str(), count,
                    update->second / 1e3, conflicts->second / 1e3,
                    update->second / conflicts->second);
      }
    };
    for (auto& panel : dialog->panels) {
      print("update/" + ppdName + "/" + panel->layout().name, panel->layout().name,
            panel->localCount());
    }
    print("update-with-move/" + ppdName + "/finishing", "finishing, one move",
          dialog->panels[1]->localCount());
  }

  const auto refresh = reporter.nanoseconds.find("keystroke-and-refresh/sample/security");
  if (refresh != reporter.nanoseconds.end()) {
    std::printf("\nSecurity panel on the sample PPD, one keystroke and the refresh after it:\n");
    std::printf("%12.1f us CPU time (target: under 1000 us) %s\n", refresh->second / 1e3,
                refresh->second < 1e6 ? "met" : "NOT MET");
  }
  return 0;
}
