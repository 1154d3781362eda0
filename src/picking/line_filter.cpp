/*
 * Maps a station's section and the filter choices to what the line list shows, and to the texts
 * that name it. The functions keep no state, but they depend on one another's entry order:
 * categoriesFor reads an index as a place in the list categoryMenu builds, and sectionChoice takes
 * entry 0 of sectionEntries as no filter. Entries moved or added in one place need the matching
 * change in the other.
 */
#include "picking/line_filter.h"

#include "core/text.h"

namespace tarvo::picking {

std::optional<CategoryFilter> startupCategoryFilter(const QString& workSection,
                                                    const CategoryNames& names) {
    using store::SalesCategories;
    if (workSection == u"1")
        return CategoryFilter{SalesCategories::only(1), QStringLiteral("01 ") + names[1]};
    if (workSection == u"2")
        return CategoryFilter{SalesCategories::allButCigarettes(),
                              QStringLiteral("02-12 NON CIGARETTES")};
    if (workSection == u"0")
        return CategoryFilter{SalesCategories::all(), QStringLiteral("All Categories")};
    return std::nullopt;
}

namespace {
// sectionEntries writes this text, and sectionChoice compares against it to get back to the empty
// section.
const QString noSection = QStringLiteral("No Section");
const QString nonCigarette = QStringLiteral("02-12 NON CIGARETTE");
} // namespace

QStringList sectionEntries(const QVariantList& sections) {
    QStringList entries{QStringLiteral("All Sections")};
    for (const QVariant& section : sections) {
        // Null is tested first because its text is empty too and would come out as "No Section".
        if (section.isNull())
            entries << QString();
        else if (section.toString().isEmpty())
            entries << noSection;
        else
            entries << trimBlanks(section.toString());
    }
    return entries;
}

int sectionPreselect(int sectionFilterIndex, const QStringList& entries) {
    // With 4 entries, an index of 5 or -1 gives 0.
    return sectionFilterIndex >= 0 && sectionFilterIndex < entries.size() ? sectionFilterIndex : 0;
}

SectionChoice sectionChoice(int sectionFilterIndex, const QString& sectionFilterText) {
    if (sectionFilterIndex == 0)
        return {sectionFilterText, std::nullopt};
    const QString text = sectionFilterText == noSection ? QString() : sectionFilterText;
    // The section is set even when its text is empty: that filters on the empty section, while
    // nullopt filters on none.
    return {text, text};
}

CategoryMenu categoryMenu(const QString& workSection, const CategoryNames& names,
                          int categoryFilterIndex) {
    if (workSection == u"1")
        return {{QStringLiteral("01 ") + names[1]}, 0};
    if (workSection == u"2")
        return {{nonCigarette}, 0};
    if (workSection != u"0")
        return {};
    CategoryMenu menu;
    menu.entries << QStringLiteral("All Categories");
    // Category n stands at index n, which puts the last entry, added after the loop, at 13.
    for (int n = 1; n <= 12; ++n)
        menu.entries << QStringLiteral("%1 ").arg(n, 2, 10, QChar(u'0')) + names[n];
    menu.entries << nonCigarette;
    // An index kept from another section falls back to "All Categories".
    menu.preselect = categoryFilterIndex >= 0 && categoryFilterIndex < menu.entries.size()
                         ? categoryFilterIndex
                         : 0;
    return menu;
}

std::optional<store::SalesCategories> categoriesFor(const QString& workSection,
                                                    int categoryFilterIndex) {
    using store::SalesCategories;
    // The section is looked at before the index, since the single entry of sections 1 and 2 has
    // index 0, which for section 0 means all categories.
    if (workSection == u"1")
        return SalesCategories::only(1);
    if (workSection == u"2")
        return SalesCategories::allButCigarettes();
    if (workSection != u"0")
        return std::nullopt;
    if (categoryFilterIndex == 0)
        return SalesCategories::all();
    if (categoryFilterIndex == 13)
        return SalesCategories::allButCigarettes();
    if (categoryFilterIndex >= 1 && categoryFilterIndex <= 12)
        return SalesCategories::only(categoryFilterIndex);
    return std::nullopt; // no entry chosen: the filter stays
}

QString filterNotice(int lineDisplayMode, const store::LineFilter& filter,
                     const QString& categoryFilterText) {
    using Kind = store::SalesCategories::Kind;
    static const QStringList modes = {
        QStringLiteral("All Items"), QStringLiteral("Confirmed Items"),
        QStringLiteral("Unconfirmed Items"), QStringLiteral("Exceptions")};
    QStringList parts;
    if (lineDisplayMode != 2) // any mode but 1 to 3 shows every line
        parts << QStringLiteral("Showing: ") + modes.value(lineDisplayMode, modes[0]);
    if (filter.section)
        parts << QStringLiteral("Section: ") +
                     (filter.section->isEmpty() ? noSection : *filter.section);
    const store::SalesCategories& categories = filter.categories;
    if (categories.kind != Kind::All) {
        // The text passed in is used when there is one; without it, category 5 alone is named 05.
        QString named = categoryFilterText;
        if (named.isEmpty())
            named = categories.kind == Kind::One
                        ? QStringLiteral("%1").arg(categories.category, 2, 10, QChar(u'0'))
                        : nonCigarette;
        parts << QStringLiteral("Category: ") + named;
    }
    // Mode 3 with section A and category 5, no category text given, reads "Showing: Exceptions |
    // Section: A | Category: 05".
    return parts.join(QStringLiteral(" | "));
}

} // namespace tarvo::picking
