#pragma once

#include "main_fields.h"

#include <QString>

#include <optional>

namespace tarvo::picking {

// The condition on the sales category that the order-line query appends, and
// the text that names it.
struct CategoryFilter {
    QString clause; // "", " AND SALES_CATEGORY=n" or " AND SALES_CATEGORY<>1"
    QString text;
};

// The filter a station of this section starts with: "1" category 1 alone,
// "2" every category but 1, "0" all categories; any other section sets none.
std::optional<CategoryFilter> startupCategoryFilter(const QString& workSection,
                                                    const CategoryNames& names);

} // namespace tarvo::picking
