/*
 * Provides the common behaviour of the station's modal dialogs, and the message, question, list
 * and keypad screens built on it. A button's handler stores the answer, if there is one, and calls
 * finish(); the caller reads the answer after exec(). Esc and the window's close button cannot end
 * a dialog by themselves: reject() at most clicks a cancel button, and closeEvent() refuses until
 * finish() has run. Positions and sizes are written in design units and scaled when the dialog is
 * shown.
 */
#include "gui/dialogs/station_dialogs.h"

#include "gui/dialogs/widgets.h"
#include "gui/platform/fitted_font.h"
#include "gui/platform/screen_scaling.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>

namespace tarvo::ui {

namespace {

// The card of a message that reports a refusal or a failure.
const QColor refusalRed{255, 96, 96};

// A message card: the text on pale yellow (or red) with a black card behind
// it as a shadow, 4 pixels to the right and 6 down.
QLabel* messageCard(QWidget* parent, const QString& text, QRect card, QRect textRect,
                    QColor colour = paleYellow) {
    // Sibling widgets stack in the order they are made, so the shadow, the card and the text must
    // be created in this order. A card at (22, 12) has its shadow at (26, 18).
    auto* shadow = new QFrame(parent);
    shadow->setGeometry(card.translated(4, 6));
    setBackground(shadow, Qt::black);
    auto* face = new QFrame(parent);
    face->setObjectName(QStringLiteral("messageCard"));
    face->setGeometry(card);
    setBackground(face, colour);
    auto* label = makeLabel(parent, QStringLiteral("lblMessage"), text, textRect, 12);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The message is shown letter by letter; markup characters in it have no effect.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The OK/Cancel question's buttons, the larger of the message screens'.
constexpr QSize messageButton{87, 57};
constexpr double messagePoints = 12;
// FrmMess and fitToStation share the button size and this font size, so a plain message box gets
// buttons like those of the station's own question.
constexpr double messageButtonPoints = 13.5;

} // namespace

// A QMessageBox is not a StationDialog and misses the scaling in showEvent(), so the sizes are
// scaled here. It lays itself out, hence a minimum size for the buttons and no fixed places.
void fitToStation(QMessageBox& box) {
    box.setFont(stationFont(scaledDesignPoints(messagePoints)));
    const QSize least = scaledDesignSize(messageButton);
    for (QAbstractButton* button : box.buttons()) {
        button->setFont(stationFont(scaledDesignPoints(messageButtonPoints)));
        button->setMinimumSize(least);
    }
}

// The geometry is unscaled. Derived constructors add their widgets after this one has run, so
// nothing can be scaled here yet.
StationDialog::StationDialog(QWidget* parent, const QString& name, const QString& title,
                             QRect geometry)
    : QDialog(parent, fixedDialogFlags) {
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    setGeometry(geometry);
}

// Qt calls this for Esc. Clicking the button, rather than closing here, runs the button's own
// handler, so the answer is set in one place. Without a cancel button Esc does nothing.
void StationDialog::reject() {
    if (cancelButton)
        cancelButton->click();
}

// Refuses a close from the window's frame, so that no dialog ends without one of its buttons
// having been handled.
void StationDialog::closeEvent(QCloseEvent* event) {
    if (closing_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

// By now the derived constructor has added its widgets. Scaling before the base handler lets the
// dialog appear at its final size.
void StationDialog::showEvent(QShowEvent* event) {
    scaleFormOnce(this);
    QDialog::showEvent(event);
}

// The flag must be set before accept(), or a close event that follows from it would be refused.
void StationDialog::finish() {
    closing_ = true;
    accept();
}

TarvoMsg::TarvoMsg(QWidget* parent, const QString& message, const QString& title,
                   const QString& detail, MessageTone tone)
    : StationDialog(parent, QStringLiteral("TarvoMsg"), title, {48, 158, 328, 308}) {
    messageCard(this, message, {22, 12, 273, 183}, {30, 22, 255, 165},
                tone == MessageTone::Refusal ? refusalRed : paleYellow);
    auto* second = makeLabel(this, QStringLiteral("Label1"), detail, {6, 210, 319, 35}, 9.75);
    second->setWordWrap(true);
    // Without a detail only the label goes; the card and the button keep their places.
    second->setVisible(!detail.isEmpty());
    auto* ok = makeButton(this, QStringLiteral("Command1"), QStringLiteral("OK"),
                          {120, 250, 79, 53}, 13.5);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { finish(); });
}

FrmMess::FrmMess(QWidget* parent, const QString& message, const QString& title)
    : StationDialog(parent, QStringLiteral("frmMess"), title, {78, 270, 323, 281}) {
    messageCard(this, message, {24, 20, 273, 157}, {32, 26, 255, 141});
    auto* ok = makeButton(this, QStringLiteral("Command1"), QStringLiteral("OK"),
                          {{64, 200}, messageButton}, messageButtonPoints);
    auto* cancel = makeButton(this, QStringLiteral("Command2"), QStringLiteral("Cancel"),
                              {{178, 200}, messageButton}, messageButtonPoints);
    // Makes Enter answer Ok unless the focus is on Cancel.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        answer_ = Answer::Ok;
        finish();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        answer_ = Answer::Cancel;
        finish();
    });
}

// Both kinds share the same widgets; the kind sets the name, the heights, the fonts and the status
// box. choice_ starts as the preselected row and is replaced when OK is pressed.
ListPrompt::ListPrompt(QWidget* parent, Kind kind, const QString& title, const QString& text,
                       const QStringList& entries, int preselect)
    : StationDialog(parent,
                    kind == Kind::Order ? QStringLiteral("orderPrompt")
                                        : QStringLiteral("exceptionPrompt"),
                    title, {40, 150, 369, 400}),
      choice_(preselect) {
    auto* frame = makeFrame(this, QStringLiteral("Frame1"), {8, 8, 353, 310});
    auto* list = new QListWidget(frame);
    list->setObjectName(QStringLiteral("List1"));
    list->setGeometry(10, 10, 333, kind == Kind::Order ? 160 : 110);
    list->setFont(stationFont(kind == Kind::Order ? 18 : 20));
    list->addItems(entries);
    if (preselect >= 0 && preselect < entries.size())
        list->setCurrentRow(preselect);
    auto* status =
        makeLabel(frame, QStringLiteral("Label2"), text,
                  kind == Kind::Order ? QRect{10, 180, 333, 120} : QRect{10, 130, 333, 170},
                  kind == Kind::Order ? 12 : 11);
    status->setWordWrap(true);
    status->setTextFormat(Qt::PlainText);
    status->setAlignment(Qt::AlignCenter);
    if (kind == Kind::Exception) {
        status->setFrameShape(QFrame::Box);
        setBackground(status, paleYellow);
    }
    auto* ok = makeButton(this, QStringLiteral("Command1"), QStringLiteral("OK"),
                          {135, 328, 99, 57}, 13.5);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this, list] {
        // Gives -1 when nothing is selected, even if a row is current: the focus alone can make a
        // row current.
        choice_ = list->selectedItems().isEmpty() ? -1 : list->currentRow();
        finish();
    });
    list->setFocus();
}

KeypadDialog::KeypadDialog(QWidget* parent, const QString& askedFor)
    : StationDialog(parent, QStringLiteral("qKeyboard"), QStringLiteral("Quick Keyboard"),
                    {100, 118, 250, 456}) {
    setBackground(this, QColor(192, 192, 255));
    // What is asked, above the keys; the keys stand lower by its height.
    constexpr int captionHeight = 56;
    auto* asked = makeLabel(this, QStringLiteral("lblCaption"), askedFor, {10, 6, 230, 48}, 13.5);
    asked->setTextFormat(Qt::PlainText);
    asked->setWordWrap(true);
    asked->setAlignment(Qt::AlignCenter);
    asked->setAccessibleName(askedFor);
    keepTextsWhole(asked, 12.0);
    fitTexts(asked);
    const char* captions[4][3] = {
        {"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "CLR", "ESC"}};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QString caption = QString::fromLatin1(captions[row][col]);
            bool isDigit = false;
            // toInt() clears the flag for "CLR" and "ESC", which is how the digit keys are told
            // from the other two.
            const int digit = caption.toInt(&isDigit);
            const QString name = isDigit             ? QStringLiteral("keyp(%1)").arg(digit)
                                 : caption == u"CLR" ? QStringLiteral("Command1")
                                                     : QStringLiteral("command2");
            // Keys of 72 stand 78 apart, which leaves gaps of 6: "5", in row 1 and column 1, lies
            // at x = 88 and y = 144.
            auto* button = makeButton(this, name, caption,
                                      {10 + col * 78, 10 + captionHeight + row * 78, 72, 72}, 18);
            if (isDigit)
                connect(button, &QPushButton::clicked, this, [this, digit] { press(digit); });
            else if (caption == u"CLR")
                connect(button, &QPushButton::clicked, this, [this] {
                    // field_ and ok_ are made only after this loop. The handler reads them through
                    // this when clicked, and by then both exist.
                    field_->clear();
                    ok_->setFocus();
                });
            else {
                // Lets Esc on a keyboard reach this button through reject().
                cancelButton = button;
                connect(button, &QPushButton::clicked, this, [this] {
                    // ESC leaves the result without a value, which the caller can tell from the
                    // empty text that OK gives on an empty field.
                    result_.reset();
                    finish();
                });
            }
        }
    }
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("Text1"));
    field_->setGeometry(10, 330 + captionHeight, 150, 50);
    field_->setFont(stationFont(18));
    field_->setAlignment(Qt::AlignRight);
    // The field takes neither typing nor focus, so digits enter through press() alone and keys go
    // on to the dialog's keyPressEvent().
    field_->setReadOnly(true);
    field_->setMaxLength(maxDigits);
    field_->setFocusPolicy(Qt::NoFocus);
    ok_ = makeButton(this, QStringLiteral("command3"), QStringLiteral("OK"),
                     {168, 330 + captionHeight, 72, 50}, 18);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] {
        result_ = field_->text();
        finish();
    });
    ok_->setFocus();
}

// A full field ignores further digits.
void KeypadDialog::press(int digit) {
    // Digits are joined as text, so leading zeros stay: 0 and then 7 gives "07".
    if (field_->text().size() < maxDigits)
        field_->setText(field_->text() + QString::number(digit));
    // A clicked key would otherwise keep the focus, and Enter would press that key again instead
    // of OK.
    ok_->setFocus();
}

// A keyboard's keys do what the keypad's buttons do.
void KeypadDialog::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Qt's digit key codes are consecutive, so Key_7 minus Key_0 is 7.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return press(key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Backspace:
        // On an empty field the minimum is 0 and nothing is cut; otherwise the last digit goes.
        field_->setText(field_->text().chopped(qMin<qsizetype>(1, field_->text().size())));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Goes through the button, so Enter stores the result and finishes by the same handler as
        // a click.
        ok_->click();
        return;
    default:
        StationDialog::keyPressEvent(event); // Esc presses "ESC"
    }
}

} // namespace tarvo::ui
