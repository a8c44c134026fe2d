#pragma once
// Icons, titles and dialog launching shared by the main window and the dialogs.

#include "jobs/version.h"

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace parvel {

// Icon resources: the program's small (16 x 16) and large (32 x 32) icon.
inline constexpr int kIconSmall = 200;
inline constexpr int kIconLarge = 201;

// Sets the window's icon from the two icon resources (large 32 x 32, small 16 x 16).
void SetWindowIcons(QWidget* window, int largeIcon, int smallIcon);
// Puts one blank in front of the title (of which at most 39 characters are kept).
void PrefixTitleBlank(QWidget* window);
// Appends " v " and the version text to the title (at most 39 characters kept).
void AppendTitleVersion(QWidget* window);

// Builds a modal dialog with `owner` and runs it; returns its result. A dialog
// that cannot be built is reported under `failureCode` and gives -1.
int launchDialog(QWidget* owner, int failureCode,
                 const std::function<std::unique_ptr<QDialog>(QWidget* owner)>& build);

} // namespace parvel
