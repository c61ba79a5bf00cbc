// The dialog's layout comes in twips; 15 twips make a pixel.
#include "ConfigDialog.h"

#include "LinkButton.h"
#include "QtArt.h"
#include "X11TaskbarHint.h"
#include "platform/PageOpener.h"
#include "platform/RadioGroupFocus.h"
#include "platform/ScreenFit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace saver::app {
namespace {

QRect Twips(int left, int top, int width, int height) {
    return QRect((left + 7) / 15, (top + 7) / 15, (width + 7) / 15, (height + 7) / 15);
}

template <typename T> T* Place(T* control, int left, int top, int width, int height) {
    control->setGeometry(Twips(left, top, width, height));
    return control;
}

// The pages the credits link to ship beside the program (a build tree or a portable folder) or in
// the installed data folder.
QString CreditsPage(const QString& page) {
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& folder : {here + "/credits", here + "/../share/frolicade/credits"})
        if (QFile::exists(folder + "/" + page)) return QDir::cleanPath(folder + "/" + page);
    return here + "/credits/" + page;
}

// The credits were measured for a narrower face: a line this face makes wider than its place is set
// a little smaller rather than cut by the panel's frame.
void FitWidth(QWidget& line, int width) {
    QFont font = line.font();
    while (line.sizeHint().width() > width && font.pointSizeF() > 6) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        line.setFont(font);
    }
}

} // namespace

TConfigDialog::TConfigDialog(std::function<void()> endProgram)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      FModel([this](std::int32_t color) {
          if (!FPicker) FPicker = new TPallateDialog(this);
          return FPicker->Pick(color);
      }) {
    setWindowTitle(TfrmConfig::Caption);
    setWindowIcon(DialogIcon());
    setFont(DialogFont());
    // The controls sit at their places on a body of the designed size, which scrolls on a screen too
    // small for it.
    auto* body = new QWidget(this);
    body->resize(Twips(0, 0, 7635, 4260).size());

    Picture1 = Place(new QLabel(body), 75, 75, 1035, 4095);
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Picture1->setLineWidth(2);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setPixmap(DecorPicture());

    auto* label1 = Place(new QLabel("Number of Dancing Bopplers:", body), 1200, 75, 2265, 315);
    label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txt_Bopplers = Place(new QLineEdit("25", body), 3525, 75, 465, 315);
    label1->setBuddy(txt_Bopplers);
    txt_Bopplers->setAccessibleName("Number of Dancing Bopplers");
    chk_Audio = Place(new QCheckBox("Play Audio", body), 1200, 525, 1065, 240);
    chk_Clock = Place(new QCheckBox("Show Clock", body), 2625, 525, 1365, 270);
    chk_AutoPop = Place(new QCheckBox("Auto Populate", body), 1875, 825, 1440, 240);

    auto* frame1 = Place(new QGroupBox("Background", body), 1200, 1125, 2940, 2565);
    opt_BG[0] = Place(new QRadioButton("Desktop", frame1), 150, 300, 2115, 240);
    opt_BG[1] = Place(new QRadioButton("Solid Color", frame1), 150, 600, 2565, 240);
    cmd_PickColor = Place(new QPushButton("&Pick Color >>", frame1), 450, 825, 1515, 390);
    pic_Color = Place(new TSwatchBox(TSwatchBox::TBorder::Sunken, frame1), 2100, 825, 465, 390);
    opt_BG[2] = Place(new QRadioButton("Gradient Background", frame1), 150, 1350, 2565, 240);
    cmd_PickStart = Place(new QPushButton("Pick Start Color >>", frame1), 450, 1575, 1515, 390);
    pic_ColorStart = Place(new TSwatchBox(TSwatchBox::TBorder::Sunken, frame1), 2100, 1575, 465, 390);
    cmd_PickEnd = Place(new QPushButton("Pick End Color >>", frame1), 450, 2025, 1515, 390);
    pic_ColorEnd = Place(new TSwatchBox(TSwatchBox::TBorder::Sunken, frame1), 2100, 2025, 465, 390);
    opt_BG[0]->setChecked(true);
    // Assistive technology tells the swatches apart by these names; their colour is in their
    // description, and the buttons beside them tell it as well.
    pic_Color->setAccessibleName("Solid color");
    pic_ColorStart->setAccessibleName("Gradient start color");
    pic_ColorEnd->setAccessibleName("Gradient end color");
    // The boxes were measured for another face; where this one needs more room for the text, the
    // box grows to the right, into the free space beside it, rather than cutting the text.
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{chk_Audio, chk_Clock, chk_AutoPop,
                                                                        opt_BG[0], opt_BG[1], opt_BG[2]})
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());

    Picture2 = Place(new QFrame(body), 4200, 75, 3390, 3615);
    Picture2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Picture2->setLineWidth(2);
    BuildCredits();

    cmd_OK = Place(new QPushButton("&OK", body), 5775, 3825, 840, 390);
    cmd_Cancel = Place(new QPushButton("&Cancel", body), 6750, 3825, 840, 390);
    FFit = new platform::TScreenFit(*this, body);
    cmd_OK->setDefault(true);
    for (QPushButton* b : {cmd_PickColor, cmd_PickStart, cmd_PickEnd, cmd_Cancel}) b->setAutoDefault(false);

    // The tab order follows the controls from top to bottom, as they were placed.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) group->addButton(opt_BG[std::size_t(i)], i);
    platform::TabToTheCheckedButton(*group);
    // The choice itself, however it is made (mouse, arrow keys, a screen reader's press), enables
    // the colours that belong to it.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on || FShowing) return;
        FModel.SelectBackground(id);
        ShowEnabling();
    });
    connect(chk_Audio, &QCheckBox::toggled, this, [this](bool on) { FModel.Controls().Audio = on; });
    connect(chk_Clock, &QCheckBox::toggled, this, [this](bool on) { FModel.Controls().Clock = on; });
    connect(chk_AutoPop, &QCheckBox::toggled, this, [this](bool on) { FModel.Controls().AutoPop = on; });
    chk_AutoPop->installEventFilter(this);
    connect(txt_Bopplers, &QLineEdit::textChanged, this,
            [this](const QString& text) { FModel.Controls().Bopplers = text.toStdString(); });
    txt_Bopplers->installEventFilter(this);

    connect(cmd_PickColor, &QPushButton::clicked, this, [this] { Pick(saver::TColorSwatch::Color); });
    connect(pic_Color, &TSwatchBox::clicked, this, [this] { Pick(saver::TColorSwatch::Color); });
    connect(cmd_PickStart, &QPushButton::clicked, this, [this] { Pick(saver::TColorSwatch::ColorStart); });
    connect(pic_ColorStart, &TSwatchBox::clicked, this, [this] { Pick(saver::TColorSwatch::ColorStart); });
    connect(cmd_PickEnd, &QPushButton::clicked, this, [this] { Pick(saver::TColorSwatch::ColorEnd); });
    connect(pic_ColorEnd, &TSwatchBox::clicked, this, [this] { Pick(saver::TColorSwatch::ColorEnd); });
    connect(cmd_OK, &QPushButton::clicked, this, [this] { FModel.OkClick(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] { FModel.CancelClick(); });

    FModel.OnEndProgram = std::move(endProgram);
    FModel.OnFocusBopplers = [this] {
        txt_Bopplers->setFocus();
        txt_Bopplers->selectAll();
    };
    FModel.OnBeep = [] { QApplication::beep(); };
}

void TConfigDialog::BuildCredits() {
    struct Line {
        const char* Text;
        int Left, Top;
        bool Link;
        const char* Page;
    };
    const Line lines[] = {
        {"This screensaver was inspired by the ", 75, 75, false, nullptr},
        {"Boppler Dance Marathon", 525, 300, true, "inspiration.html"},
        {"Get your Frolicade Merchandise", 0, 750, false, nullptr},
        {"The Frolicade Shop", 900, 975, true, "merchandise.html"},
        {"This screensaver was developed by", 0, 1800, false, nullptr},
        {"The Frolicade Team", 450, 2025, true, "developers.html"},
        {"Visit our site for other great software products.", 0, 2475, false, nullptr},
        {"Frolicade Software", 600, 2700, true, "products.html"},
    };
    // The labels are centred in the panel; their left edges in twips only say where the text began.
    const int inner = Picture2->width() - 4;
    for (const Line& line : lines) {
        const int top = 2 + (line.Top + 7) / 15;
        if (line.Link) {
            // A link is as wide as its text, so that it is clicked on the text only.
            auto* link = new TLinkButton(line.Text, QUrl::fromLocalFile(CreditsPage(line.Page)), Picture2);
            FitWidth(*link, inner);
            const int width = std::min(inner, link->sizeHint().width());
            link->setGeometry(2 + (inner - width) / 2, top, width, 16);
            connect(link, &TLinkButton::LinkActivated, this,
                    [](const QUrl& url) { platform::OpenPage(url, TfrmConfig::Title); });
        } else {
            auto* label = new QLabel(line.Text, Picture2);
            label->setGeometry(2, top, inner, 16);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            FitWidth(*label, inner);
        }
    }
    auto* label5 = new QLabel("This screensaver is FREEWARE and as such, no support is available.", Picture2);
    label5->setGeometry(2 + 5, 2 + 210, inner - 10, Picture2->contentsRect().bottom() + 1 - (2 + 210));
    label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label5->setWordWrap(true);
}

void TConfigDialog::Start() {
    FModel.Load();
    ShowModel();
    FFit->Apply();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    move(screen.center() - QPoint(width() / 2, height() / 2));
    SkipTaskbar(*this);
    show();
    raise();
    activateWindow();
}

void TConfigDialog::ShowModel() {
    const TConfigControls& k = FModel.Controls();
    FShowing = true;
    chk_Audio->setChecked(k.Audio);
    chk_Clock->setChecked(k.Clock);
    chk_AutoPop->setChecked(k.AutoPop);
    txt_Bopplers->setText(QString::fromStdString(k.Bopplers));
    opt_BG[std::size_t(k.Background)]->setChecked(true);
    FShowing = false;
    pic_Color->SetColor(k.Color);
    pic_ColorStart->SetColor(k.ColorStart);
    pic_ColorEnd->SetColor(k.ColorEnd);
    // Whoever reaches a button by keyboard hears the colour it would change.
    for (auto [button, swatch] :
         {std::pair{cmd_PickColor, pic_Color}, std::pair{cmd_PickStart, pic_ColorStart},
          std::pair{cmd_PickEnd, pic_ColorEnd}})
        button->setAccessibleDescription("Now " + swatch->accessibleDescription().toLower());
    ShowEnabling();
}

void TConfigDialog::ShowEnabling() {
    const TConfigControls& k = FModel.Controls();
    cmd_PickColor->setEnabled(k.SolidEnabled);
    pic_Color->setEnabled(k.SolidEnabled);
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmd_PickStart, cmd_PickEnd, pic_ColorStart, pic_ColorEnd})
        w->setEnabled(k.GradientEnabled);
}

void TConfigDialog::Pick(saver::TColorSwatch swatch) {
    FModel.PickColor(swatch);
    ShowModel();
}

bool TConfigDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chk_AutoPop && event->type() == QEvent::MouseButtonRelease) {
        // After the release has toggled the box, as the button's own handling does it first.
        QTimer::singleShot(0, this, [this] { FModel.AutoPopMouseUp(); });
    }
    if (watched == txt_Bopplers && event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, txt_Bopplers, &QLineEdit::selectAll);
    }
    if (watched == txt_Bopplers && event->type() == QEvent::KeyPress) {
        // Only characters reach the filter, as only they did before; editing and shortcut keys
        // (arrows, Delete, Enter, Ctrl+V) pass untouched.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const int keyCode = key->key() == Qt::Key_Backspace ? KeyBackspace
                            : text.isEmpty()                ? 0
                                                            : int(text.at(0).unicode());
        const bool character = keyCode == KeyBackspace || keyCode >= 32;
        if (character && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const int selected = int(txt_Bopplers->selectedText().size());
            if (FModel.BopplersKeyPress(keyCode, int(txt_Bopplers->text().size()), selected) == 0)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TConfigDialog::reject() {
    // Escape closes the dialog as its close box does.
    FModel.Unload();
}

void TConfigDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Some window managers offer to minimise any window, whatever it asked for. Minimised, the dialog
    // would have no taskbar button to bring it back while its music plays, so it comes back at once.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            show();
            raise();
            activateWindow();
        });
}

void TConfigDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    FModel.Unload();
}

} // namespace saver::app
