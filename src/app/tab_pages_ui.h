#pragma once
// The seven pages of the main window's tab control, in their order of creation.

#include <span>

class QWidget;

namespace parvel {

struct TabPageRow {
    int resource;      // the page's dialog resource, also its objectName
    const char* title; // the tab's title (UTF-8)
    int tabPosition;   // where its tab goes among the pages that have one
    bool hasTab;       // false until the page is built: created, never shown
    QWidget* (*create)(QWidget* parent);
};

// A page not built yet: an empty widget that keeps the page's place.
QWidget* createPlaceholderPage(QWidget* parent);

// The pages in their order of creation.
std::span<const TabPageRow> tabPages();

// Tests put a table of their own in place of the real one; an empty span
// restores it.
void overrideTabPagesForTests(std::span<const TabPageRow> pages);

} // namespace parvel
