// tarvo-bench-window: the start-up limit. A bare Qt window of the main
// screen's size holding the main screen's controls: the same kinds and
// number of frames, labels, buttons, scan box, grid and queue list, in the
// same places and fonts, with the panels the main screen shows at the
// resumed order shown and the others hidden; the grid holds a screenful of
// lines as plain texts. None of the station's work: no database, settings,
// scaling, sound or fitting of texts. On its first paint it prints
// "shown bare KINDS rss=KB" and ends; KINDS counts its widgets by kind, for
// the bench to check against the main screen's.

#include "shown_report.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {

QFont fontOf(double points) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

template <typename Widget> Widget* place(Widget* widget, QRect geometry, double points) {
    widget->setGeometry(geometry);
    widget->setFont(fontOf(points));
    return widget;
}

QLabel* label(QWidget* parent, const QString& text, QRect geometry, double points) {
    return place(new QLabel(text, parent), geometry, points);
}

QPushButton* button(QWidget* parent, const QString& text, QRect geometry, double points) {
    return place(new QPushButton(text, parent), geometry, points);
}

QFrame* frame(QWidget* parent, QRect geometry, QColor background = {}) {
    auto* box = new QFrame(parent);
    box->setGeometry(geometry);
    box->setFrameShape(QFrame::Box);
    if (background.isValid()) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, background);
        box->setPalette(palette);
        box->setAutoFillBackground(true);
    }
    return box;
}

QTableView* grid(QWidget* parent) {
    auto* model = new QStandardItemModel(64, 12, parent);
    const QStringList headings = {"ORDER", "D",    "DESCRIPTION", "PACK", "SIZE", "SEC",
                                  "LOC",   "LINE", "CAT",         "ITEM", "SHIP", "EXCEPTION"};
    model->setHorizontalHeaderLabels(headings);
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < 12; ++column)
            model->setItem(row, column,
                           new QStandardItem(column == 2 ? QStringLiteral("CAMDEN COLA %1").arg(row)
                                                         : QString::number(row + column)));
    auto* view = place(new QTableView(parent), {6, 44, 425, 221}, 8.25);
    view->verticalHeader()->setVisible(false);
    view->horizontalHeader()->setFont(fontOf(8.25));
    view->setModel(model);
    const int widths[] = {44, 20, 180, 44, 52, 64, 72, 44, 36, 56, 60, 72};
    for (int column = 0; column < 12; ++column)
        view->setColumnWidth(column, widths[column]);
    return view;
}

QLabel* light(QWidget* parent, QColor lamp) {
    QPixmap picture(59, 152);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setBrush(lamp);
    painter.drawEllipse(QRectF(11, 10, 37, 37));
    auto* image = new QLabel(parent);
    image->setPixmap(picture);
    image->setScaledContents(true);
    image->setGeometry(342, 254, 61, 61);
    image->hide();
    return image;
}

void buildWorkArea(QWidget* window) {
    auto* work = frame(window, {6, 4, 437, 585});
    label(work, QStringLiteral("SORT:"), {6, 18, 44, 16}, 8.25);
    const QStringList sorts = {"Sec", "Desc", "Cat", "Line", "Manual Confirm", "INFO"};
    for (int i = 0; i < sorts.size(); ++i)
        button(work, sorts[i], {52 + i * 58, 10, 47, 31}, 8.25);
    grid(work);
    label(work, {}, {6, 243, 425, 22}, 9.75)->hide(); // the filter strip

    auto* item = frame(work, {2, 266, 433, 167}, QColor(128, 255, 255));
    frame(item, {126, 78, 158, 44}, QColor(255, 255, 0));
    frame(item, {286, 76, 143, 84});
    for (int i = 0; i < 8; ++i)
        label(item, QStringLiteral("DETAIL %1").arg(i),
              {8 + (i % 2) * 210, 6 + (i / 2) * 38, 200, 30}, i == 1 ? 9.75 : 13.5);

    auto* scan = frame(work, {8, 430, 421, 103});
    label(scan, QStringLiteral("SCAN / CONFIRM:"), {8, 8, 200, 20}, 9.75);
    place(new QLineEdit(scan), {8, 32, 301, 29}, 13.5)->setFocus();
    button(scan, QStringLiteral("GO"), {318, 8, 95, 42}, 13.5);
    button(scan, QStringLiteral("Reset"), {318, 54, 95, 42}, 9.75);
    label(scan, QStringLiteral("0 of 1 line"), {8, 66, 301, 31}, 13.5);

    frame(work, {8, 540, 421, 33}, QColor(128, 255, 255));
    label(work, QStringLiteral("TAX JURISDICTION:"), {14, 546, 409, 21}, 9.75);

    auto* info = frame(work, {4, 8, 431, 575});
    for (int row = 0; row < 9; ++row)
        label(info, QStringLiteral("INFO %1").arg(row), {10, 12 + row * 37, 411, 33}, 13.5);
    button(info, QStringLiteral("HIDE ORDER INFO"), {86, 354, 241, 47}, 13.5);
    info->hide();

    auto* queue = frame(work, {4, 4, 431, 579});
    place(new QListWidget(queue), {6, 14, 417, 196}, 13.5);
    auto* preview = frame(queue, {6, 216, 417, 321});
    for (int i = 0; i < 8; ++i)
        label(preview, {}, {6, 6 + i * 30, 330, 28}, 12);
    button(preview, QStringLiteral("Search"), {20, 258, 150, 50}, 13.5);
    button(preview, QStringLiteral("ACCEPT"), {180, 258, 150, 50}, 13.5);
    light(preview, Qt::green);
    light(preview, Qt::red);
    preview->hide();
    queue->hide();
}

void buildButtonBar(QWidget* window) {
    auto* bar = frame(window, {4, 592, 435, 79});
    const QStringList captions = {"Get Order", "Finalize", "Display", "Options"};
    for (int i = 0; i < captions.size(); ++i)
        button(bar, captions[i], {10 + i * 106, 14, 93, 57}, 9.75);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setGeometry(4, 30, 449, 672);
    buildButtonBar(&window);
    buildWorkArea(&window);
    tarvo::bench::ShownReport report([&] { return "bare " + tarvo::bench::widgetKinds(window); });
    window.installEventFilter(&report);
    window.show();
    return app.exec();
}
