// The steps a job's options take before the job pass.

#include "filter/job-preparation.h"

#include "filter/held-job-rule.h"
#include "filter/job-entries.h"

namespace qv {

JobPreparation PrepareJobOptions(int* numOptions, cups_option_t** options, std::string_view user,
                                 std::string_view jobId, const KeyConfigLoader& loadKeyConfig) {
  // 1. Entries typed into the dialog's custom options, after the panel's rules;
  //    the panel's own settings stand.
  const JobEntriesOutcome entries = ApplyJobEntries(numOptions, options, loadKeyConfig);
  if (entries.refused) {
    return {true, entries.message, {}};
  }

  // 2. A PIN makes the job a secure-print job, or stops it when it cannot be
  //    carried.
  const JobPasswordOutcome pin = ApplyJobPassword(numOptions, options, user, jobId, loadKeyConfig);
  if (pin.action == JobPasswordAction::kRefused) {
    return {true, pin.message, {}};
  }

  // 3. What the job's handling needs is there, or the job stops.
  const HeldJobOutcome rule = EnforceHeldJobRule(numOptions, options, user, jobId);
  if (rule.refused) {
    return {true, rule.message, {}};
  }
  return {false, {}, !pin.id.empty() ? pin.id : rule.madeID};
}

}  // namespace qv
