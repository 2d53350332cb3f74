// Steps as typed operations.

#include "tools/dialog-session/step-runner.h"

#include "tools/dialog-session/session-state.h"
#include "tools/password-input/password-input.h"

namespace qv::session {

namespace {

// The panel action of a panel step.
DialogSession::PanelAction PanelActionOf(StepKind kind) {
  // Turns a parsed step into one call on the dialog session. RunStep first asks the session
  // whether the target field is secure, builds the recorded text with RecordedStepText, and passes
  // it with the step's origin as the Source of the operation that the step's kind selects. The
  // operation itself gets the real arguments from the step, which is never changed. Errors go on
  // to the caller, which decides whether later steps run.
  switch (kind) {
    case StepKind::Hide:
      return DialogSession::PanelAction::Hide;
    case StepKind::Save:
      return DialogSession::PanelAction::Save;
    case StepKind::Restore:
      return DialogSession::PanelAction::Restore;
    case StepKind::Summary:
      return DialogSession::PanelAction::Summary;
    // Covers Show itself; RunStep calls this for the five panel kinds only.
    default:
      return DialogSession::PanelAction::Show;
  }
}

// A line of standard input.
std::optional<std::string> ReadStandardInput(const std::string& prompt, bool echo) {
  std::string error;
  return qv::ReadInputLine(prompt.c_str(), echo, &error);
}

}  // namespace

std::string RecordedStepText(const Step& step, bool secretText) {
  std::string text;
  for (std::size_t i = 0; i < step.words.size(); ++i) {
    // A copy, so that masking leaves the step's own word intact for the operation.
    std::string word = step.words[i];
    // Masking comes before quoting, so the quotes cannot hint at what the secret holds: a secret
    // "a b" is recorded as *** without quotes.
    if (secretText && i == 2) {
      std::size_t count = 0;
      for (const char c : word) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
      }
      word = std::string(count, '*');
    }
    // An empty word is quoted as '' because it would otherwise vanish between the blanks.
    const bool quote = word.empty() || word.find_first_of(" \t'\"\\#") != std::string::npos;
    if (quote) {
      std::string quoted = "'";
      for (const char c : word) {
        // A single quote cannot stand inside single quotes, so the quoted part is closed, an
        // escaped quote added and a new part opened: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
      }
      word = quoted + "'";
    }
    text += (i == 0 ? "" : " ") + word;
  }
  return text;
}

void RunStep(DialogSession& session, const Step& step, const StepHooks& hooks) {
  // 1. The record's text: the step as written, a secret text masked. Whether
  //    the text is a secret is found out first, so that it is never recorded.
  const bool secret = (step.kind == StepKind::Type || step.kind == StepKind::Paste) &&
                      session.fieldKind(step.arg(0)) == qv::ControlKind::SecureTextField;
  const Source source(step.origin, RecordedStepText(step, secret));

  // 2. The operation.
  switch (step.kind) {
    case StepKind::Select:
      session.select(step.arg(0), step.arg(1), source);
      break;
    case StepKind::Check:
      // Only "on" gives true; another word gives false.
      session.check(step.arg(0), step.arg(1) == "on", source);
      break;
    case StepKind::Type:
      session.type(step.arg(0), step.arg(1), source);
      break;
    case StepKind::Paste:
      session.paste(step.arg(0), step.arg(1), source);
      break;
    case StepKind::Input:
      // An empty hook tests false, so a front end that sets no reader gets standard input.
      session.input(step.arg(0), hooks.readLine ? hooks.readLine : ReadStandardInput, source);
      break;
    case StepKind::Erase:
      session.erase(step.arg(0), std::stol(step.arg(1)), source);
      break;
    case StepKind::Commit:
      session.commit(step.arg(0), source);
      break;
    case StepKind::Show:
    case StepKind::Hide:
    case StepKind::Save:
    case StepKind::Restore:
    case StepKind::Summary:
      session.panel(PanelActionOf(step.kind), step.arg(0), source);
      break;
    case StepKind::Paper: {
      PaperSpec paper;
      paper.name = step.arg(0);
      // The size is parsed before the session's operation is called, so a bad one would leave no
      // trace in the records; it is recorded here and then thrown on unchanged.
      try {
        ParsePaperSize(step.arg(1), "paper", paper);
      } catch (const UsageError& error) {
        session.recordFailure(source, error.what());
        throw;
      }
      session.setPaper(paper, source);
      break;
    }
    case StepKind::Destination:
      session.openDestination(step.arg(0), source);
      break;
    case StepKind::Print:
      session.print(source);
      break;
    case StepKind::State:
      // Recorded before the state text is built, so the text is taken from the session after this
      // call. Without a showState hook no text is built.
      session.recordState(source);
      if (hooks.showState) {
        hooks.showState(StateText(SessionState(session)));
      }
      break;
    case StepKind::Close:
      session.close(source);
      break;
  }
}

}  // namespace qv::session
