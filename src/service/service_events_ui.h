#pragma once
// Opens the service events dialog ("Servisné udalosti") modally with `owner`;
// the composition root connects the "Udalosti" button of the fiscal settings
// page to it. Returns the dialog's result, or -1 when it could not be created
// (reported under 3003).

class QWidget;

namespace parvel {

int showServiceEvents(QWidget* owner);

} // namespace parvel
