/*
 * Charges a load's budget after calling one process-wide probe that every budget shares.
 */
#include "classlib/load_budget.h"

#include <cstdlib>
#include <utility>

namespace {
std::function<void(uint64_t)>& ChargeProbe() {
    static std::function<void(uint64_t)> probe;
    return probe;
}
}  // namespace

void TLoadBudget::Charge(uint64_t bytes) {
    if (ChargeProbe()) ChargeProbe()(bytes);
    // Checked before subtracting, so FLeft never wraps and a refused charge takes nothing.
    if (bytes > FLeft) {
        FRefuse();
        std::abort();   // a refusal that returned
    }
    FLeft -= bytes;
}

void TLoadBudget::SetChargeProbe(std::function<void(uint64_t)> probe) { ChargeProbe() = std::move(probe); }
