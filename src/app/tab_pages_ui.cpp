#include "app/tab_pages_ui.h"

#include "app/page_links_ui.h"
#include "device/closings_page.h"
#include "device/general_page.h"
#include "device/status_page.h"
#include "service/console_page.h"

#include <QWidget>

#include <array>

namespace parvel {
namespace {

// One line per page. A page gets its tab when its own code lands: replace the
// placeholder by the page's create function and set hasTab.
const std::array<TabPageRow, 7> kPages{{
    {301, "Všeobecné nastavenia", 0, true, &createGeneralPage},
    {300, "Fiskálne nastavenia", 4, true, &createLinkedFiscalSettingsPage},
    {305, "Vlastnosti", 1, true, &createStatusPage},
    {304, "Logá", 5, true, &createLinkedLogoPage},
    {302, "Uzávierky", 2, true, &createClosingsPage},
    {303, "Záznamy a žurnály", 3, true, &createLinkedRecordsPage},
    {306, "Konzola", 6, true, &createConsolePage},
}};

std::span<const TabPageRow> overridden;

} // namespace

QWidget* createPlaceholderPage(QWidget* parent) {
    return new QWidget(parent);
}

std::span<const TabPageRow> tabPages() {
    return overridden.empty() ? kPages : overridden;
}

void overrideTabPagesForTests(std::span<const TabPageRow> pages) {
    overridden = pages;
}

} // namespace parvel
