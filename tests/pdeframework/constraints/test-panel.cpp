// The headless panel of the constraints tests.

#include "test-panel.h"

#include <cstring>

#include "pdeframework/context/core-context.h"
#include "pdeframework/context/model-dictionary.h"
#include "pdeframework/table/value-helpers.h"

namespace qvtest {

namespace {

// Decides which widget is built and which kind the control table records; showTicket() also uses
// it to pass over the labels.
enum class Widget { PopUp, CheckBox, Label };

// `id` is unique, `key` is not: a pop-up and its label share one, as 200 and 250 share "A".
struct ControlLayout {
  std::int16_t id;
  const char* key;
  Widget widget;
};

// The panel's controls, in control-table order.
const ControlLayout kLayout[] = {
    {200, "A", Widget::PopUp}, {250, "A", Widget::Label},    {201, "B", Widget::PopUp},
    {251, "B", Widget::Label}, {204, "E", Widget::PopUp},    {254, "E", Widget::Label},
    {205, "F", Widget::PopUp}, {255, "F", Widget::Label},    {206, "G", Widget::PopUp},
    {256, "G", Widget::Label}, {207, "H", Widget::CheckBox},
};

// Each pop-up's label follows it; the check box has none.
const std::int32_t kRelatedA[] = {250, -1};
const std::int32_t kRelatedB[] = {251, -1};
const std::int32_t kRelatedE[] = {254, -1};
const std::int32_t kRelatedF[] = {255, -1};
const std::int32_t kRelatedG[] = {256, -1};
// Entry i belongs to keyword i of the key table built in the constructor, so both must keep the
// same order. The count of 1 leaves out the -1 that ends each list.
const UIConstraintsRelatedControls kRelated[] = {
    {1, kRelatedA}, {1, kRelatedB}, {1, kRelatedE}, {1, kRelatedF}, {1, kRelatedG},
};

// Fills a pop-up with the choices of a PPD option: titles and keywords.
void FillPopUp(qv::PopUpButton& popUp, ppd_file_t* ppd, const char* keyword) {
  // Without a PPD, or when it lacks the option, the pop-up is left empty.
  popUp.removeAllItems();
  ppd_option_t* option = ppd != nullptr ? ppdFindOption(ppd, keyword) : nullptr;
  for (int i = 0; option != nullptr && i < option->num_choices; ++i) {
    popUp.addItemWithTitle(option->choices[i].text);
    // Relies on item i being choice i, which holds because the menu was cleared first. The keyword
    // stored here is what show() searches for and controls() prints.
    popUp.itemAtIndex(i)->setRepresentedObject(std::string(option->choices[i].choice));
  }
}

}  // namespace

// Builds in dependency order: the control table points at the widgets, and the local constraint
// table is selected with the key table.
TestPanel::TestPanel(const std::string& fixture, bool withPPD, bool markDefaults)
    : ppd_(OpenFixturePPD(fixture)) {
  if (ppd_ && markDefaults) {
    ppdMarkDefaults(ppd_.get());
  }
  // Without `withPPD` the dialog, the control table and the constraints list get no PPD, yet the
  // pop-ups are still filled from the fixture. A test can so have real choices but no constraints.
  ppd_file_t* panelPPD = withPPD ? ppd_.get() : nullptr;
  dialog_ = std::make_unique<TestDialog>(panelPPD);

  // 1. The widgets, the pop-ups filled from the fixture.
  for (const ControlLayout& layout : kLayout) {
    std::unique_ptr<qv::Control> widget;
    switch (layout.widget) {
      case Widget::PopUp: {
        auto popUp = std::make_unique<qv::HeadlessPopUpButton>(layout.key);
        FillPopUp(*popUp, ppd_.get(), layout.key);
        widget = std::move(popUp);
        break;
      }
      case Widget::CheckBox:
        widget = std::make_unique<qv::HeadlessCheckBox>(layout.key);
        break;
      case Widget::Label:
        widget = std::make_unique<qv::HeadlessTextField>(qv::ControlKind::StaticText, layout.key);
        break;
    }
    controls_.push_back(Control{layout.id, layout.key, std::move(widget)});
  }

  // 2. The control table.
  std::vector<CTblCreationRow> rows;
  // controls_ was filled from kLayout in order, so index i means the same control in both. The
  // rows hold plain pointers; controls_ keeps owning the widgets.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const Widget widget = kLayout[i].widget;
    rows.push_back(CTblCreationRow{controls_[i].id, controls_[i].widget.get(),
                                   widget == Widget::PopUp      ? PDEControlKindPopup
                                   : widget == Widget::CheckBox ? PDEControlKindCheckBox
                                                                : PDEControlKindStaticText,
                                   controls_[i].key});
  }
  CTblCreate(&table_, rows.data(), static_cast<int>(rows.size()), panelPPD);

  // 3. The key table: the pop-ups with their labels, then the check box.
  const char* keywords[] = {"A", "B", "E", "F", "G", "H"};
  const std::int32_t ids[] = {200, 201, 204, 205, 206, 207};
  // One extra row stays empty and ends the table: six keywords, seven rows.
  keyTable_.resize(std::size(keywords) + 1);
  for (std::size_t i = 0; i < std::size(keywords); ++i) {
    std::strcpy(keyTable_[i].keyword, keywords[i]);
    keyTable_[i].controlID = ids[i];
    // "H", at index 5, is past the five related entries and gets null, as the check box has no
    // label.
    keyTable_[i].related = i < std::size(kRelated) ? &kRelated[i] : nullptr;
  }

  // 4. The panel's creation: core context, constraints list, local table.
  PDECoreOnInitialize(dialog_->qvSession(), kQVFinishingModelKey);
  // Without a PPD this call fails and its result is ignored; the selection below then yields a
  // table of zero records.
  UIConstraintsPPDInitializeArgument(panelPPD, &dialog_->context.CstList);
  // The list in the dialog's context owns this table; local_ only points to it.
  local_ = CreateUIConstrainstPPDListForEveryUserPaneArgument(keyTable_.data(), &localCount_,
                                                              &dialog_->context.CstList);
}

// The constraints list lives in dialog_ and the control table refers to widgets in controls_. Both
// are released in the body, while those members still exist.
TestPanel::~TestPanel() {
  ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&dialog_->context.CstList);
  UIConstraintsPPDFinalize(&dialog_->context.CstList);
  CTblRelease(&table_);
}

// Changes the dictionary only; the widgets follow when showTicket() or show() is called. Does
// nothing when there is no model dictionary.
void TestPanel::setTicket(const std::string& key, const std::string& value) {
  qv::DictionaryRef model = PDECoreGetModelDictionary(dialog_->qvSession());
  if (model) {
    model->set(key, value);
  }
}

// Gives none for a missing dictionary, a missing key and a value that is not a string alike.
std::optional<std::string> TestPanel::ticket(const std::string& key) {
  qv::DictionaryRef model = PDECoreGetModelDictionary(dialog_->qvSession());
  const qv::Value entry = model ? model->get(key) : qv::Value();
  const std::string* value = entry.asString();
  return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

// A label with the same key fails both casts and is left as it is. For a check box only the exact
// text "True" means on; anything else turns it off.
void TestPanel::show(const std::string& key, const std::string& value) {
  for (Control& control : controls_) {
    if (control.key != key) {
      continue;
    }
    if (auto* popUp = dynamic_cast<qv::PopUpButton*>(control.widget.get())) {
      popUp->selectItemAtIndex(popUp->indexOfItemWithRepresentedObject(value));
    } else if (auto* checkBox = dynamic_cast<qv::CheckBox*>(control.widget.get())) {
      checkBox->setState(value == "True" ? qv::NSOnState : qv::NSOffState);
    }
  }
}

// A ticket value wins over the PPD's default choice. The default comes from the fixture even when
// the panel was made without a PPD. With neither, the widget keeps its state.
void TestPanel::showTicket() {
  for (const ControlLayout& layout : kLayout) {
    if (layout.widget == Widget::Label) {
      continue;
    }
    std::optional<std::string> value = ticket(layout.key);
    ppd_option_t* option = ppd_ ? ppdFindOption(ppd_.get(), layout.key) : nullptr;
    if (!value && option != nullptr) {
      value = option->defchoice;
    }
    if (value) {
      show(layout.key, *value);
    }
  }
}

void TestPanel::update() {
  // Comes before the constraints are applied, so that what an earlier update disabled does not
  // carry over into this one.
  mEnableALL(table_.get());
  // The row count leaves out the empty end row: 7 - 1 = 6.
  UpdateUIConstraintsPPDArgument(local_, localCount_, keyTable_.data(),
                                 static_cast<std::int32_t>(keyTable_.size() - 1), table_.get(),
                                 dialog_->qvSession());
}

// Gives one line per control in layout order, such as "A on c1 +-" for a pop-up, "H on checked"
// for the check box and "A: gray" for a label.
std::vector<std::string> TestPanel::controls() const {
  std::vector<std::string> lines;
  for (const Control& control : controls_) {
    const qv::Control& widget = *control.widget;
    const std::string state = widget.isEnabled() ? " on" : " off";
    if (auto* popUp = dynamic_cast<const qv::PopUpButton*>(&widget)) {
      // "-" stands for no selection, "?" for a selected item without a keyword.
      qv::MenuItem* selected = popUp->itemAtIndex(popUp->indexOfSelectedItem());
      std::string line = control.key + state + " " +
                         (selected != nullptr ? selected->representedObject().value_or("?") : "-") +
                         " ";
      // One sign per menu item, in menu order: "+-" means the first is enabled and the second is
      // not.
      for (int i = 0; i < popUp->numberOfItems(); ++i) {
        line += popUp->itemAtIndex(i)->isEnabled() ? "+" : "-";
      }
      lines.push_back(line);
    } else if (auto* checkBox = dynamic_cast<const qv::CheckBox*>(&widget)) {
      lines.push_back(control.key + state +
                      (checkBox->state() == qv::NSOnState ? " checked" : " unchecked"));
    } else if (auto* label = dynamic_cast<const qv::TextField*>(&widget)) {
      // A label shows its state by colour alone, so its enabled flag is not printed; every colour
      // but gray reads as black.
      lines.push_back(control.key +
                      (label->textColor() == qv::TextColor::Gray ? ": gray" : ": black"));
    }
  }
  return lines;
}

}  // namespace qvtest
