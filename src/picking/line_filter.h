#pragma once

#include "core/category_totals.h"
#include "store/line_reader.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace tarvo::picking {

// The sales categories whose lines the list shows, and the text that names
// them.
struct CategoryFilter {
    store::SalesCategories categories;
    QString text;
};

// The filter a station of this section starts with: "1" category 1 alone,
// "2" every category but 1, "0" all categories; any other section sets none.
std::optional<CategoryFilter> startupCategoryFilter(const QString& workSection,
                                                    const CategoryNames& names);

// The entries of the section filter: "All Sections", then one for each
// distinct section value in ascending order, Null first: the empty text as
// "No Section", Null as an empty entry, any other value trimmed.
QStringList sectionEntries(const QVariantList& sections);
// The kept index while the list has that entry, else "All Sections".
int sectionPreselect(int sectionFilterIndex, const QStringList& entries);
// The section filter after the dialog: the text it keeps, and the section
// the lines must have. Any entry but the first filters on its section ("No
// Section" on the empty text, which is then the text kept); the first
// filters on none.
struct SectionChoice {
    QString text;
    std::optional<QString> section;
};
SectionChoice sectionChoice(int sectionFilterIndex, const QString& sectionFilterText);

// The entries of the category filter for a station's section, and the one
// to preselect (-1: none).
struct CategoryMenu {
    QStringList entries;
    int preselect = -1;
};
CategoryMenu categoryMenu(const QString& workSection, const CategoryNames& names,
                          int categoryFilterIndex);
// The categories the list shows after the dialog; nothing when they stay as
// they were.
std::optional<store::SalesCategories> categoriesFor(const QString& workSection,
                                                    int categoryFilterIndex);

// What keeps lines of the order off the list, for the main screen: the
// display mode unless it is the start-up one (unconfirmed lines), the section
// and the categories when the list is filtered on them, joined by " | "
// ("Showing: All Items | Section: A"); empty when none is.
QString filterNotice(int lineDisplayMode, const store::LineFilter& filter,
                     const QString& categoryFilterText);

} // namespace tarvo::picking
