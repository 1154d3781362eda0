#include "gui/main/line_grid.h"

#include <QApplication>
#include <QCache>
#include <QHeaderView>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStyleOptionSlider>

#include <array>
#include <functional>
#include <optional>

namespace tarvo::ui {

namespace {

// The image a painter draws into pixel for pixel: a widget's painter draws
// into its window's. None where a drawing kept as an image would not give
// the same pixels: a painter that scales, moves by part of a pixel, fades or
// blends otherwise than over.
const QImage* drawnPixelForPixel(QPainter* painter) {
    QPaintDevice* device = painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
    const QTransform& moved = painter->transform();
    if (!device || device->devType() != QInternal::Image || device->devicePixelRatio() != 1 ||
        painter->opacity() != 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        moved.type() > QTransform::TxTranslate || moved.dx() != qRound(moved.dx()) ||
        moved.dy() != qRound(moved.dy()))
        return nullptr;
    return static_cast<const QImage*>(device);
}

// Calls rows with the first row of lines joining or leaving the model, and
// redraw for any change of its columns or of the whole model.
void watchModel(QAbstractItemModel* model, QObject* receiver, std::function<void(int)> rows,
                std::function<void()> redraw) {
    auto moving = [rows](const QModelIndex&, int first, int) { rows(first); };
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, receiver, moving);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, receiver, moving);
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, receiver, redraw);
    QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, receiver, redraw);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, receiver, redraw);
    QObject::connect(model, &QAbstractItemModel::columnsAboutToBeInserted, receiver, redraw);
    QObject::connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, receiver, redraw);
    QObject::connect(model, &QAbstractItemModel::columnsAboutToBeMoved, receiver, redraw);
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, receiver, redraw);
}

// The column headings, which lines joining or leaving do not change.
class ColumnHeader : public QHeaderView {
public:
    explicit ColumnHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        // As a table view makes its own.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    void setModel(QAbstractItemModel* model) override {
        QHeaderView::setModel(model);
        redraw_ = true;
        if (model)
            watchModel(
                model, this, [this](int) { rowsOnly_ = true; }, [this] { redraw_ = true; });
    }

    void doItemsLayout() override {
        if (!rowsOnly_ || redraw_)
            QHeaderView::doItemsLayout();
        rowsOnly_ = false;
        redraw_ = false;
    }

protected:
    // The grid selects whole lines, so the headings are lit while any line
    // is selected. A scan selects its line and clears the selection again
    // before the screen is drawn: whether that changed is seen once the
    // operation is done.
    void selectionChanged(const QItemSelection&, const QItemSelection&) override {
        if (litCheckPending_)
            return;
        litCheckPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                litCheckPending_ = false;
                const bool lit = selectionModel() && selectionModel()->hasSelection();
                if (lit != lit_)
                    viewport()->update();
                lit_ = lit;
            },
            Qt::QueuedConnection);
    }

    // Each heading as drawn before, kept as an image while it looks the
    // same: lit and unlit, the headings are drawn again after every scan
    // that leaves a line selected and the one after it. Drawn afresh where
    // the drawing would not be the same pixels.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        const QImage* device = drawnPixelForPixel(painter);
        if (!rect.isValid() || !device) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        QStyleOptionHeaderV2 option;
        initStyleOption(&option);
        initStyleOptionForIndex(&option, logicalIndex);
        const Look look{option.text,
                        painter->font().key(),
                        rect.size(),
                        int(option.state),
                        option.palette.cacheKey(),
                        int(option.position) | int(option.selectedPosition) << 4 |
                            int(option.sortIndicator) << 8 | int(option.textAlignment) << 12 |
                            int(option.direction) << 24 | int(option.isSectionDragTarget) << 26,
                        device->format()};
        if (const QImage* drawn = headings_.object(look)) {
            painter->drawImage(rect.topLeft(), *drawn);
            return;
        }
        // Drawn on nothing first: where the style leaves the heading
        // unpainted, what lies under it would show, and the heading is
        // drawn afresh each time.
        QImage alone(rect.size(), QImage::Format_ARGB32_Premultiplied);
        alone.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
        alone.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
        alone.fill(Qt::transparent);
        {
            QPainter into(&alone);
            into.setFont(painter->font());
            into.setPen(painter->pen());
            into.setBrush(painter->brush());
            QHeaderView::paintSection(&into, alone.rect(), logicalIndex);
        }
        if (opaque(alone)) {
            auto* drawn = new QImage(alone.convertToFormat(look.format));
            painter->drawImage(rect.topLeft(), *drawn);
            headings_.insert(look, drawn, int(drawn->sizeInBytes() / 1024) + 1);
            return;
        }
        QHeaderView::paintSection(painter, rect, logicalIndex);
    }

private:
    struct Look {
        QString text;
        QString font;
        QSize size;
        int state;
        qint64 palette;
        int layout;
        QImage::Format format;
        bool operator==(const Look&) const = default;
        friend size_t qHash(const Look& look, size_t seed = 0) {
            return qHashMulti(seed, look.text, look.font, look.size.width(), look.state,
                              look.layout);
        }
    };

    static bool opaque(const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 255)
                    return false;
        return true;
    }

    bool rowsOnly_ = false;
    bool redraw_ = false;
    bool lit_ = false;
    bool litCheckPending_ = false;
    mutable QCache<Look, QImage> headings_{1024}; // in KiB
};

// The rows' heights. A header keeps an item for each row and, when rows
// leave its model, walks all of them to carry its hidden rows along; a
// scan that drops one line of thousands would pay for every line. While
// every row has the default height and none is hidden or moved, the rows
// left look the same whichever rows went: this one then drops as many
// from its end, which walks none of them.
class RowHeader : public QHeaderView {
public:
    explicit RowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        // As a table view makes its own.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    void setModel(QAbstractItemModel* model) override {
        QHeaderView::setModel(model);
        if (!model)
            return;
        // In place of the header's own handling, where it could be undone.
        if (QObject::disconnect(model, SIGNAL(rowsRemoved(QModelIndex, int, int)), this,
                                SLOT(_q_sectionsRemoved(QModelIndex, int, int))))
            connect(model, &QAbstractItemModel::rowsRemoved, this, &RowHeader::rowsLeft);
    }

private:
    bool uniform() const {
        const int rows = count();
        return rows > 0 && hiddenSectionCount() == 0 && !sectionsMoved() &&
               sectionResizeMode(0) == Fixed && sectionResizeMode(rows - 1) == Fixed &&
               length() == qint64(rows) * defaultSectionSize();
    }

    void rowsLeft(const QModelIndex& parent, int first, int last) {
        const int left = count() - (last - first + 1);
        if (parent == rootIndex() && first >= 0 && first <= last && last < count() && left > 0 &&
            uniform()) {
            initializeSections(left - 1, left - 1);
            return;
        }
        QMetaObject::invokeMethod(this, "_q_sectionsRemoved", Qt::DirectConnection,
                                  Q_ARG(QModelIndex, parent), Q_ARG(int, first), Q_ARG(int, last));
    }
};

// The list's scroll bar, drawn again on a change of its range only when
// that changes what it shows: a scan drops one line of thousands, which
// leaves the bar as it was.
class ListScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override {
        if (change == SliderRangeChange && drawn_ && look() == *drawn_)
            return;
        QScrollBar::sliderChange(change);
    }

    void paintEvent(QPaintEvent* event) override {
        drawn_ = look();
        QScrollBar::paintEvent(event);
    }

private:
    // What the style draws the bar from, but the numbers behind its parts.
    struct Look {
        QRect rect;
        QStyle::State state;
        QStyle::SubControls active;
        qint64 palette = 0;
        bool atMinimum = false;
        bool atMaximum = false;
        bool empty = false;
        std::array<QRect, 6> parts;
        bool operator==(const Look&) const = default;
    };

    Look look() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        Look seen{option.rect,
                  option.state,
                  option.activeSubControls,
                  option.palette.cacheKey(),
                  option.sliderValue == option.minimum,
                  option.sliderValue == option.maximum,
                  option.minimum == option.maximum,
                  {}};
        const QStyle::SubControl parts[] = {
            QStyle::SC_ScrollBarSlider,  QStyle::SC_ScrollBarGroove,  QStyle::SC_ScrollBarAddLine,
            QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage};
        for (std::size_t i = 0; i < seen.parts.size(); ++i)
            seen.parts[i] = style()->subControlRect(QStyle::CC_ScrollBar, &option, parts[i], this);
        return seen;
    }

    std::optional<Look> drawn_;
};

// A cell as the platform style draws it in a table: its background or the
// selection's colour, then its text on one line, cut short with an ellipsis
// where it does not fit. Drawn directly: the style lays each text out three
// times over to place it, and the two rows a scan changes are drawn again
// after every scan.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
        const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled)
                                               ? QPalette::Disabled
                                           : cell.state & QStyle::State_Active ? QPalette::Normal
                                                                               : QPalette::Inactive;
        const bool selected = cell.state & QStyle::State_Selected;
        const QBrush background =
            selected ? cell.palette.brush(group, QPalette::Highlight) : cell.backgroundBrush;
        const QColor pen =
            cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
        const int flags = int(QStyle::visualAlignment(cell.direction, cell.displayAlignment)) |
                          Qt::TextSingleLine;
        if (const QImage* drawn = cachedCell(painter, cell, background, pen, margin, flags))
            painter->drawImage(cell.rect.topLeft(), *drawn);
        else
            drawCell(painter, cell, background, pen, margin, flags);
        if (cell.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(cell);
            focus.rect = cell.rect;
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor =
                cell.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, cell.widget);
        }
    }

private:
    // What a cell shows, but where: cells alike are drawn alike.
    struct Look {
        QString text;
        int font;
        QRgb pen;
        QRgb background;
        QSize size;
        int margin;
        int flags;
        Qt::TextElideMode elide;
        bool operator==(const Look&) const = default;
        friend size_t qHash(const Look& look, size_t seed = 0) {
            return qHashMulti(seed, look.text, look.font, look.pen, look.background,
                              look.size.width(), look.size.height(), look.flags);
        }
    };

    static void drawCell(QPainter* painter, const QStyleOptionViewItem& cell,
                         const QBrush& background, const QColor& pen, int margin, int flags) {
        if (background.style() != Qt::NoBrush)
            painter->fillRect(cell.rect, background);
        if (cell.text.isEmpty())
            return;
        const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
        const QString shown =
            cell.fontMetrics.horizontalAdvance(cell.text) <= textRect.width()
                ? cell.text
                : cell.fontMetrics.elidedText(cell.text, cell.textElideMode, textRect.width());
        painter->save();
        painter->setFont(cell.font);
        painter->setPen(pen);
        painter->drawText(textRect, flags, shown);
        painter->restore();
    }

    // The cell as drawn before on a plain colour, drawn once into an image
    // of the view's own kind when it was not: the rows a scan moves to and
    // back show the same texts again and again. None where the drawing
    // would not be the same pixels: a painter that scales, a background that
    // is not one colour.
    const QImage* cachedCell(QPainter* painter, const QStyleOptionViewItem& cell,
                             const QBrush& background, const QColor& pen, int margin,
                             int flags) const {
        const auto* view = qobject_cast<const QAbstractItemView*>(cell.widget);
        const QImage* device = drawnPixelForPixel(painter);
        if (!view || !device || cell.rect.isEmpty())
            return nullptr;
        // Under a cell without a background of its own lies the view's,
        // which its viewport fills in before the cells are drawn.
        const QWidget* viewport = view->viewport();
        const QBrush under = background.style() != Qt::NoBrush ? background
                             : viewport->autoFillBackground()
                                 ? viewport->palette().brush(viewport->backgroundRole())
                                 : QBrush();
        if (under.style() != Qt::SolidPattern || under.color().alpha() != 255)
            return nullptr;
        const Look look{cell.text,
                        fontIndex(cell.font),
                        pen.rgba(),
                        under.color().rgba(),
                        cell.rect.size(),
                        margin,
                        flags,
                        cell.textElideMode};
        if (QImage* drawn = cells_.object(look))
            return drawn;
        auto* drawn = new QImage(cell.rect.size(), device->format());
        drawn->fill(under.color());
        // Its texts at the view's resolution, as the view's painter sizes them.
        drawn->setDotsPerMeterX(qRound(viewport->logicalDpiX() / 0.0254));
        drawn->setDotsPerMeterY(qRound(viewport->logicalDpiY() / 0.0254));
        {
            QPainter into(drawn);
            QStyleOptionViewItem atOrigin = cell;
            atOrigin.rect.moveTopLeft({0, 0});
            drawCell(&into, atOrigin, QBrush(), pen, margin, flags);
        }
        const int cost = int(drawn->sizeInBytes() / 1024) + 1;
        return cells_.insert(look, drawn, cost) ? cells_.object(look) : nullptr;
    }

    int fontIndex(const QFont& font) const {
        for (int i = 0; i < fonts_.size(); ++i)
            if (fonts_[i] == font)
                return i;
        if (fonts_.size() >= 16)
            fonts_.clear(), cells_.clear();
        fonts_.append(font);
        return int(fonts_.size() - 1);
    }

    mutable QList<QFont> fonts_;
    mutable QCache<Look, QImage> cells_{4096}; // in KiB
};

} // namespace

LineGrid::LineGrid(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new CellDelegate(this));
    setHorizontalHeader(new ColumnHeader(this));
    setVerticalHeader(new RowHeader(this));
    // The widths are the design's, scaled: no minimum that the heading
    // font would set widens a narrow column.
    horizontalHeader()->setMinimumSectionSize(1);
    // The table view strokes no line: paintEvent draws them.
    setGridStyle(Qt::NoPen);
    auto* bar = new ListScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(bar);
    // As the view does with the bar it makes.
    connect(bar, &QScrollBar::actionTriggered, this, &LineGrid::verticalScrollbarAction);
    connect(bar, &QScrollBar::valueChanged, this, &LineGrid::verticalScrollbarValueChanged);
}

void LineGrid::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    redraw_ = true;
    if (!model)
        return;
    watchModel(
        model, this,
        [this](int first) {
            if (first <= lastShownRow())
                redraw_ = true;
            else
                rowsBelowOnly_ = true;
        },
        [this] { redraw_ = true; });
}

void LineGrid::setDesignColumns(const QList<int>& widths, int fillColumn) {
    designWidths_ = widths;
    fillColumn_ = fillColumn;
    fitColumns();
}

void LineGrid::scaleColumns(double heightRatio) {
    heightScale_ *= heightRatio;
    fitColumns();
}

void LineGrid::fitColumns() {
    QHeaderView* heading = horizontalHeader();
    int total = 0;
    QList<int> widths;
    for (const int design : designWidths_)
        total += widths.emplace_back(qRound(design * heightScale_));
    const int spare = viewport()->width() - total;
    if (spare > 0 && fillColumn_ >= 0 && fillColumn_ < widths.size())
        widths[fillColumn_] += spare;
    for (int column = 0; column < widths.size() && column < heading->count(); ++column)
        heading->resizeSection(column, widths[column]);
}

void LineGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumns();
}

void LineGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!showGrid())
        return;
    QPainter painter(viewport());
    drawGridLines(painter, event->region());
}

// The lines a table view draws in each part of the region: under each row
// that the part reaches, and beside each column, as far as the part
// reaches within the rows and columns.
void LineGrid::drawGridLines(QPainter& painter, const QRegion& region) const {
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    if (columns->count() == 0 || rows->count() == 0 || !itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool rightToLeft = isRightToLeft();
    const bool leftTopLines =
        style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    const int lastX = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    const int lastY = rows->length() - rows->offset() - 1;
    for (QRect dirty : region) {
        dirty.setBottom(qMin(dirty.bottom(), lastY));
        if (rightToLeft)
            dirty.setLeft(qMax(dirty.left(), viewport()->width() - lastX));
        else
            dirty.setRight(qMin(dirty.right(), lastX));
        if (!dirty.isValid())
            continue;
        int left = columns->visualIndexAt(dirty.left());
        int right = columns->visualIndexAt(dirty.right());
        if (rightToLeft)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = columns->count() - 1;
        int bottom = rows->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = rows->count() - 1;
        const int top = rows->visualIndexAt(dirty.top());
        if (top == -1 || top > bottom)
            continue;
        while (bottom > 0 && rows->isSectionHidden(rows->logicalIndex(bottom)))
            --bottom;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows->logicalIndex(visual);
            if (rows->isSectionHidden(row))
                continue;
            const int lineY = rowViewportPosition(row) + rowHeight(row) - 1;
            painter.fillRect(dirty.left(), lineY, dirty.width(), 1, colour);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = columns->logicalIndex(visual);
            if (columns->isSectionHidden(column))
                continue;
            const int lineX =
                columnViewportPosition(column) + (rightToLeft ? 0 : columnWidth(column) - 1);
            painter.fillRect(lineX, dirty.top(), 1, dirty.height(), colour);
        }
        if (leftTopLines && columns->isHidden()) {
            const int row = rows->logicalIndex(top);
            if (!rows->isSectionHidden(row) && rowViewportPosition(row) == dirty.top())
                painter.fillRect(dirty.left(), dirty.top(), dirty.width(), 1, colour);
        }
        if (leftTopLines && rows->isHidden()) {
            const int column = columns->logicalIndex(left);
            if (!columns->isSectionHidden(column)) {
                const int lineX =
                    columnViewportPosition(column) + (rightToLeft ? columnWidth(left) - 1 : 0);
                if (lineX == (rightToLeft ? dirty.right() : dirty.left()))
                    painter.fillRect(lineX, dirty.top(), 1, dirty.height(), colour);
            }
        }
    }
}

// The last row the view shows; every row when it is not filled.
int LineGrid::lastShownRow() const {
    const int row = rowAt(viewport()->height() - 1);
    return row < 0 ? model()->rowCount() : row;
}

void LineGrid::doItemsLayout() {
    if (rowsBelowOnly_ && !redraw_)
        updateGeometries(); // the scroll bar follows the number of rows
    else
        QTableView::doItemsLayout();
    rowsBelowOnly_ = false;
    redraw_ = false;
}

} // namespace tarvo::ui
