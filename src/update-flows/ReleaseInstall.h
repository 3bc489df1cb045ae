#pragma once
// Puts a downloaded release in force so that a crash at any point leaves
// either the previous release or the new one, never a mix. The plan (the
// files to move, the bundle list and the version record) is written to a
// journal in the resource folder first; then every staged file replaces its
// installed copy through a temporary beside it and a rename; then the bundle
// list and the version file are written (each atomically); then the journal
// goes and the staging folder is cleared.
//
// A journal found at start-up means an install was cut short:
// FinishInterrupted completes it from the staged copies (each checked against
// its hash) before anything is loaded. When a staged copy is gone or damaged
// and the installed one is not the new file either, the install cannot be
// completed and the version file and bundle list are removed, so the client
// falls back to the package's files and the next update fetches what it needs.
// Main thread only.

#include <functional>
#include <string>

#include "app/boot/UpdateRecords.h"

namespace kestrel::app {

class ReleaseInstall {
 public:
  struct Plan {
    VersionRecord Version;
    ResourceList Bundles;  ///< the bundle list to write
    ResourceList Files;    ///< entries whose staged copy replaces the installed one
    template <class A>
    void Fields(A& a) {
      a("Version", Version);
      a("Bundles", Bundles);
      a("Files", Files);
    }
  };

  static constexpr const char* kJournalFileName = "install_pending.yaml";
  static std::string JournalFile();

  /// The plan for `list`: the entries staged now, and the bundle folder's entries.
  static Plan Make(const ServerVersionInfo& version, const ResourceList& list);
  /// Carries the plan out; an exception leaves the journal for the next start.
  static void Run(const Plan& plan);

  enum class Recovery { Nothing, Finished, Cleared };
  /// Completes an install that a crash cut short (see above).
  static Recovery FinishInterrupted();

  /// Told the name of every step of an install as it completes ("journal",
  /// "file <folder>/<name>", "bundle list", "version file", "journal removed",
  /// "staging cleared").
  static void SetStepObserver(std::function<void(const std::string&)> observer);
};

}  // namespace kestrel::app
