// The session's state as JSON.

#include "tools/dialog-session/session-state.h"

#include "tools/dialog-session/state-json.h"

namespace qv::session {

// Gathers what the session's accessors report into one JSON object, and turns JSON into text.
// Panels and steps are built as arrays first and then moved in. What the session does not have,
// such as a job, becomes null instead of a missing key, so the top-level keys are the same every
// time.
Json SessionState(DialogSession& session) {
  Json json;
  const std::vector<std::string>& alerts = session.alerts();
  Json panels = Json::array();
  for (const DialogSession::OpenPanel& open : session.openPanels()) {
    Json panel;
    panel["name"] = open.name;
    panel["kind"] = open.panel->panelKind();
    panel["title"] = open.panel->panelName();
    panel["controls"] = ControlsToJson(open.panel->panelView());
    panel["summary"] = open.summary != nullptr ? *open.summary : Json(nullptr);
    panels.push_back(std::move(panel));
  }
  json["panels"] = std::move(panels);
  json["printSettings"] = ValueToJson(qv::Value(session.printSettings()));
  json["jobOptions"] = session.jobOptions() ? *session.jobOptions() : Json(nullptr);
  json["alerts"] = alerts;
  json["log"] = session.logMessages();
  Json steps = Json::array();
  for (const StepRecord& record : session.steps()) {
    Json entry;
    entry["step"] = record.text;
    entry["origin"] = record.origin;
    entry["result"] = record.result;
    // Unlike the top-level keys, an empty panel or reason is left out of the entry.
    if (!record.panel.empty()) {
      entry["panel"] = record.panel;
    }
    if (!record.reason.empty()) {
      entry[record.result == "error" ? "message" : "reason"] = record.reason;
    }
    steps.push_back(std::move(entry));
  }
  json["steps"] = std::move(steps);
  // Both branches of each conditional are made Json because they must share one type.
  json["destination"] = {
      {"queueId", session.queueId()},
      {"ppd", session.ppdPath() ? Json(*session.ppdPath()) : Json(nullptr)},
      {"scheduler", session.printsToQueue() ? Json(SchedulerName()) : Json(nullptr)}};
  json["job"] = session.job() ? *session.job() : Json(nullptr);
  json["lpOptions"] = session.lpOptions() ? Json(*session.lpOptions()) : Json(nullptr);
  return json;
}

// Bytes that are not UTF-8 (a step's text may hold any) show as U+FFFD.
std::string StateText(const Json& state) {
  // The default handler would throw at the first invalid byte and no text would come out.
  return state.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace qv::session
