// SearchReport: the record of the refused candidates and its text.
#include "jvm/SearchReport.h"

#include "jvm/JVMTexts.h"
#include "native/launcher/linux/Console.h"

namespace jt = jvmtext;

void SearchReport::refused(const SString &home, const SString &jvmDescription,
                           const SString &reason) {
  // Each refusal takes the source current at that moment, so setReportSource must come before the
  // refusals that belong to it.
  refusals_.push_back({home, source_, jvmDescription, reason});
}

void SearchReport::clear() {
  // Resets the source too, so a new search does not inherit the old one.
  refusals_.clear();
  source_ = SString();
}

SString SearchReport::describe() const {
  SString text = jt::kReportHeading;
  if (refusals_.empty())
    text += SString("\n") + jt::kReportNothing;
  for (const Refusal &refusal : refusals_)
    text += "\n  " + escapeControlBytes(refusal.home) + " (" + escapeControlBytes(refusal.source) +
            ")" + jt::kReportFor + refusal.jvmDescription + ": " +
            escapeControlBytes(refusal.reason);
  return text;
}

// Joins the reasons from index first on with "; ". A first at or beyond the count gives empty
// text.
SString SearchReport::reasonsFrom(std::size_t first) const {
  SString text;
  for (std::size_t i = first; i < refusals_.size(); ++i) {
    if (!text.isEmpty())
      text += "; ";
    text += jt::kReasonFor + refusals_[i].jvmDescription + ": " +
            escapeControlBytes(refusals_[i].reason);
  }
  return text;
}
