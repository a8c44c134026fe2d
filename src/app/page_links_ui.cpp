/*
 * Connects each page's request signal to the dialog that serves it. Each page is the connection's
 * context object, so the link ends with the page, and the dialog opens with that page as its
 * owner. The create functions build a page, link it and return it as a plain QWidget for the tab
 * table.
 */
#include "app/page_links_ui.h"

#include "config/fiscal_settings_page.h"
#include "config/line_editor_dialog.h"
#include "fiscalmem/fm_viewer_dialog.h"
#include "journal/records_page.h"
#include "service/logo_page.h"
#include "service/service_events_ui.h"

namespace parvel {

void linkFiscalSettingsPage(FiscalSettingsPage* page) {
    QObject::connect(page, &FiscalSettingsPage::serviceEventsRequested, page,
                     [page] { showServiceEvents(page); });
}

void linkLogoPage(LogoPage* page) {
    QObject::connect(page, &LogoPage::textLogoRequested, page, [page](bool header) {
        // The signal's bool chooses header or trailer; the final false goes to the line editor
        // unchanged.
        openLineEditor(page, header ? TextLogo::Header : TextLogo::Trailer, false);
    });
}

void linkRecordsPage(RecordsPage* page) {
    QObject::connect(page, &RecordsPage::fiscalMemoryViewRequested, page,
                     [page](int table) { openFmViewer(page, table); });
}

QWidget* createLinkedFiscalSettingsPage(QWidget* parent) {
    auto* page = new FiscalSettingsPage(parent);
    linkFiscalSettingsPage(page);
    return page;
}

QWidget* createLinkedLogoPage(QWidget* parent) {
    auto* page = new LogoPage(parent);
    linkLogoPage(page);
    return page;
}

QWidget* createLinkedRecordsPage(QWidget* parent) {
    auto* page = new RecordsPage(parent);
    linkRecordsPage(page);
    return page;
}

} // namespace parvel
