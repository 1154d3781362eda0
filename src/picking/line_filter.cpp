#include "line_filter.h"

namespace tarvo::picking {

std::optional<CategoryFilter> startupCategoryFilter(const QString& workSection,
                                                    const CategoryNames& names) {
    if (workSection == u"1")
        return CategoryFilter{QStringLiteral(" AND SALES_CATEGORY=1"),
                              QStringLiteral("01 ") + names[1]};
    if (workSection == u"2")
        return CategoryFilter{QStringLiteral(" AND SALES_CATEGORY<>1"),
                              QStringLiteral("02-12 NON CIGARETTES")};
    if (workSection == u"0")
        return CategoryFilter{QString(), QStringLiteral("All Categories")};
    return std::nullopt;
}

} // namespace tarvo::picking
