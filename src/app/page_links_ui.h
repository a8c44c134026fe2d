#pragma once
// The buttons of a page that open another part's dialog: the page emits a
// signal, and these connect it to that dialog, with the page as its owner.
// The tab pages are linked when they are created; tests link the pages they
// build themselves.

class QWidget;

namespace parvel {

class FiscalSettingsPage;
class LogoPage;
class RecordsPage;

// "Udalosti": the service events.
void linkFiscalSettingsPage(FiscalSettingsPage* page);
// "Horné textové logo", "Dolné textové logo": the line editor, online.
void linkLogoPage(LogoPage* page);
// "Zobraziť" of the fiscal memory: the fiscal-memory viewer.
void linkRecordsPage(RecordsPage* page);

// The three pages as the tab control creates them, linked.
QWidget* createLinkedFiscalSettingsPage(QWidget* parent);
QWidget* createLinkedLogoPage(QWidget* parent);
QWidget* createLinkedRecordsPage(QWidget* parent);

} // namespace parvel
