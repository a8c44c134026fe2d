#pragma once
// Export and import of configuration files (*.tvc) through the file dialogs,
// on the configuration set in the job data.

class QWidget;

namespace parvel {

// Asks for a file name and writes the set into it. The file is replaced only
// once it is written whole; errors (3032, 3033) are reported here.
void exportConfiguration(QWidget* owner);

// Asks for a file and reads it into the set. Returns 0 when the file was read
// to its end or the dialog was cancelled, otherwise the code of the error,
// which has been reported (3023, 3024, 3028, 3029, 3030).
int importConfiguration(QWidget* owner);

} // namespace parvel
