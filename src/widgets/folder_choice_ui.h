#pragma once
// The folder chooser of the fiscal-memory viewer and the journal download:
// the program's folder dialog ("Vyberte adresár"), in which a name that does
// not exist yet may be typed; the job that uses the folder makes it.

#include <optional>
#include <string>

class QWidget;

namespace parvel {

// The chosen folder in the file system's own encoding, ready for jobData
// (setJobPath); nothing when the chooser was cancelled.
std::optional<std::string> chooseFolder(QWidget* owner);

} // namespace parvel
