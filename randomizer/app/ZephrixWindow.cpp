// fmZephrix: builds the window at its designed positions and keeps it in step with the model.
#include "ZephrixWindow.h"

#include "ColorButton.h"
#include "FileListWidget.h"
#include "SpokenNames.h"
#include "pgraphic/view/PGImage.h"
#include "platform/RadioGroupFocus.h"
#include "platform/ScreenFit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace zephrix {
namespace {

// This is the designed client area. The body and the page control are both sized to it, and every
// control below is placed in pixels within it.
constexpr int kClientWidth = 620;
constexpr int kClientHeight = 329;
// Three tabs of 205 pixels take 615 of the 620-pixel width.
constexpr int kTabWidth = 205;

// This converts the model's std::string to a QString, reading the string as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Tabs of one fixed width, as the page control draws them.
class TFixedTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Only the width is fixed; the height is still the style's own.
    QSize tabSizeHint(int index) const override { return {kTabWidth, QTabBar::tabSizeHint(index).height()}; }
};

class TPageWidget : public QTabWidget {
public:
    // The custom bar must be set before any tab is added, which the window constructor does right
    // after creating this widget.
    explicit TPageWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new TFixedTabBar(this)); }
};

// A panel with a raised outer bevel, a border and a lowered inner bevel, each two pixels wide.
class TBevelPanel : public QWidget {
public:
    using QWidget::QWidget;
    // The outer bevel takes 2 pixels, a 2-pixel gap follows, and the inner bevel takes 2 more, so
    // content starts 6 pixels in from each edge.
    static constexpr int kInset = 6;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& colors = palette();
        auto bevel = [&](QRect r, const QColor& topLeft, const QColor& bottomRight) {
            // Each pass draws one 1-pixel ring and then shrinks `r` by one pixel on every side,
            // giving two-pixel bevels.
            for (int i = 0; i < 2; ++i, r.adjust(1, 1, -1, -1)) {
                painter.setPen(topLeft);
                painter.drawLine(r.topLeft(), r.topRight());
                painter.drawLine(r.topLeft(), r.bottomLeft());
                painter.setPen(bottomRight);
                painter.drawLine(r.bottomLeft(), r.bottomRight());
                painter.drawLine(r.topRight(), r.bottomRight());
            }
        };
        const QRect outer = rect();
        painter.fillRect(outer, colors.window());
        bevel(outer, colors.color(QPalette::Light), colors.color(QPalette::Dark));
        // The inner bevel starts 4 pixels in, leaving pixels 2 and 3 in the window colour. It
        // swaps the colours so it looks lowered rather than raised.
        bevel(outer.adjusted(4, 4, -4, -4), colors.color(QPalette::Dark), colors.color(QPalette::Light));
    }
};

// A radio group's frame: an etched box whose top runs through the middle of the caption.
class TRadioGroupFrame : public QWidget {
public:
    TRadioGroupFrame(const QString& caption, QWidget* parent) : QWidget(parent), FCaption(caption) {}
    // Top of the room for the items, below the caption line.
    int ItemsTop() const { return fontMetrics().height(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics = fontMetrics();
        // The box starts half a font height down, so its top line runs through the caption's
        // middle. The -1 on the right and bottom keeps the offset second rectangle inside the
        // widget.
        const QRect box = rect().adjusted(0, metrics.height() / 2, -1, -1);
        painter.setPen(palette().color(QPalette::Dark));
        // A dark rectangle with a light one a pixel down and to the right gives the etched look.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(box.adjusted(1, 1, 0, 0));
        if (FCaption.isEmpty()) return;
        // A clear gap between the caption and the ends of the frame's line on either side.
        constexpr int kGap = 4;
        // For a caption 60 pixels wide, the title area is 68 pixels wide starting at x=5, and the
        // text is centred in it.
        const QRect title(5, 0, metrics.horizontalAdvance(FCaption) + 2 * kGap, metrics.height());
        // Filling the title area erases the frame line under the caption before the text is drawn.
        painter.fillRect(title, palette().window());
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(title, Qt::AlignCenter, FCaption);
    }

private:
    QString FCaption;
};

// The default-text fields: their selection stays, and shows, while another control has the focus.
class TSelectionKeepingEdit : public QLineEdit {
public:
    explicit TSelectionKeepingEdit(QWidget* parent) : QLineEdit(parent) {
        QPalette colors = palette();
        // Copying the active highlight colours into the inactive group makes an unfocused
        // selection look the same as a focused one.
        colors.setColor(QPalette::Inactive, QPalette::Highlight,
                        colors.color(QPalette::Active, QPalette::Highlight));
        colors.setColor(QPalette::Inactive, QPalette::HighlightedText,
                        colors.color(QPalette::Active, QPalette::HighlightedText));
        setPalette(colors);
    }

protected:
    void focusOutEvent(QFocusEvent* event) override {
        // The line edit drops its selection when it loses the focus; it is put back as it was.
        const int start = selectionStart();
        const int length = selectionLength();
        const bool cursorAtStart = cursorPosition() == start;
        QLineEdit::focusOutEvent(event);
        // A start of -1 or a zero length means there was no selection, so nothing is restored.
        if (start < 0 || length == 0) return;
        // A cursor at the start means the selection ran leftward. For start 3 and length 4,
        // setSelection(7, -4) selects 3..7 again with the cursor back at 3.
        if (cursorAtStart)
            setSelection(start + length, -length);
        else
            setSelection(start, length);
    }
};

} // namespace

// The window flags request no maximise button, and on Windows a fixed-size frame, which suits the
// fixed pixel layout.
TZephrixWindow::TZephrixWindow(TfmZephrix& form, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      FForm(form), FBody(new QWidget(this)), FPages(new TPageWidget(FBody)) {
    setObjectName("fmZephrix");
    setWindowTitle(kWindowCaption);
    // The font size is set in pixels rather than points, so the text fits the pixel positions
    // below whatever the screen's DPI.
    QFont font("Arial");
    font.setPixelSize(11);
    setFont(font);
    setSizeGripEnabled(false);
    // The pages keep their designed places on a body that scrolls where the screen is too small.
    FBody->resize(kClientWidth, kClientHeight);
    new platform::TScreenFit(*this, FBody);

    FPages->setObjectName(Q(FForm.Pages.Name()));
    FPages->setGeometry(0, 0, kClientWidth, kClientHeight);
    // Captions are indexed by page, so the model's page list may hold no more than three entries.
    // The builds below also rely on pages 0 to 2 existing.
    static const char* const kPageCaptions[] = {"General Settings", "First Logo", "Second Logo"};
    for (std::size_t i = 0; i < FForm.Pages.Pages.size(); ++i) {
        auto* page = new QWidget;
        page->setObjectName(Q(FForm.Pages.Pages[i]));
        FPages->addTab(page, kPageCaptions[i]);
    }
    FPages->tabBar()->setAccessibleName("Pages");
    BuildGeneralPage(FPages->widget(0));
    BuildLogoPage(FPages->widget(1), 1);
    BuildLogoPage(FPages->widget(2), 2);
    // This must run after every control is built and bound, because it finds controls by the
    // object names that Bind gives them.
    NameControlsForAssistiveTechnology(*this);
    // The sync selects the tab of the model's active page. An active page missing from the list
    // leaves the tab unchanged.
    Bind(FForm.Pages, FPages, [this] {
        const auto& pages = FForm.Pages.Pages;
        const auto it = std::find(pages.begin(), pages.end(), FForm.Pages.ActivePage());
        if (it != pages.end()) FPages->setCurrentIndex(int(it - pages.begin()));
    });
    // Refresh blocks this widget's signals while it syncs, so only a tab the user picks reaches
    // the model. An index of -1, meaning no tabs, is ignored.
    connect(FPages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0) Run([this, index] { FForm.Pages.SelectPage(FForm.Pages.Pages[std::size_t(index)]); });
    });
    // The first refresh pushes the model's state into every widget that was just built.
    Refresh();
}

TZephrixWindow::~TZephrixWindow() {
    // The callbacks set in AddPreview capture image widgets that die with this window, so they are
    // cleared in case the model views outlive it.
    for (TImageView* view : FModelViews) view->OnPictureChange = nullptr;
}

void TZephrixWindow::BuildGeneralPage(QWidget* page) {
    AddLabel(page, FForm.Label2, 22, 16);
    auto* files = new TFileListWidget(page);
    Place(files, 8, 32, 129, 177);
    // Files added or removed while the program runs show up at once; the watch follows the list's
    // folder.
    auto* watch = new QFileSystemWatcher(this);
    connect(watch, &QFileSystemWatcher::directoryChanged, this,
            [this] { Run([this] { FForm.Files.Refresh(); }); });
    Bind(FForm.Files, files, [this, files, watch] {
        const QString folder = Q(FForm.Files.Directory());
        // The watched path changes only when the model's folder differs from the single watched
        // one. An empty folder leaves nothing watched.
        if (watch->directories() != QStringList{folder}) {
            if (!watch->directories().isEmpty()) watch->removePaths(watch->directories());
            if (!folder.isEmpty()) watch->addPath(folder);
        }
        files->Show(FForm.Files.Items(), FForm.Files.ItemIndex());
    });
    connect(files, &TFileListWidget::FileClicked, this,
            [this](int index) { Run([this, index] { FForm.Files.ClickItem(index); }); });
    connect(files, &TFileListWidget::RightButtonReleased, this,
            [this] { Run([this] { FForm.Files.MouseUp(TMouseButton::mbRight); }); });
    AddLabel(page, FForm.Label10, 150, 36);
    QWidget* edit1 = AddEdit(page, FForm.Edit1, 208, 32, 385, 22, false);
    AddLabel(page, FForm.Label11, 152, 80);
    QWidget* memo1 = AddMemo(page, FForm.Memo1, 208, 76, 385, 85);
    QWidget* rand = AddButton(page, FForm.btRand, 224, 176, 89, 25);
    QWidget* use = AddButton(page, FForm.btUse, 360, 176, 89, 25);
    QWidget* saveLogos = AddButton(page, FForm.btSaveLogos, 488, 176, 89, 25);
    QWidget* navigate = AddButton(page, FForm.btNavigate, 49, 228, 225, 25);
    QWidget* start = AddButton(page, FForm.btStart, 337, 228, 225, 25);
    QWidget* help = AddButton(page, FForm.btHelp, 49, 260, 225, 25);
    // AddButton returns the QPushButton it created, which is why this cast is used. As the default
    // button, it is triggered by Enter.
    auto* saveExit = static_cast<QPushButton*>(AddButton(page, FForm.btSaveExit, 337, 260, 225, 25));
    saveExit->setDefault(true);

    SetReadingOrder({files, edit1, memo1, rand, use, saveLogos, navigate, start, help, saveExit});
}

void TZephrixWindow::SetReadingOrder(const std::vector<QWidget*>& controls) {
    // The tabs come first, then the page's controls; a radio group's items are passed in their order.
    std::vector<QWidget*> order{FPages->tabBar()};
    for (QWidget* control : controls) {
        // A radio group frame is replaced by its direct radio children. For example, a group with
        // three items contributes those three buttons in place of its frame.
        const QList<QRadioButton*> items = control->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        if (items.isEmpty())
            order.push_back(control);
        else
            order.insert(order.end(), items.begin(), items.end());
    }
    // The order is chained pairwise, so n widgets take n-1 setTabOrder calls.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TZephrixWindow::BuildLogoPage(QWidget* page, int logo) {
    // Logo 1 builds the First page; any other value builds the Last page from the model's second
    // set of controls.
    const bool first = logo == 1;
    TfmZephrix& f = FForm;
    AddLabel(page, first ? f.Label6 : f.Label4, 12, 12, true);
    auto* bevel = new QFrame(page);
    bevel->setObjectName(first ? "Bevel3" : "Bevel1");
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Place(bevel, 8, 28, 201, 129);
    QWidget* font = AddFontList(page, first ? f.FirstFont : f.LastFont, 16, 36, 177, 22);
    AddLabel(page, first ? f.Label7 : f.Label5, 20, 68);
    QWidget* fontColor = AddColorButton(page, first ? f.bcFirstFontColor : f.bcLastFontColor, 80, 64);
    QWidget* size = AddSpinEdit(page, first ? f.seFirst : f.seLast, 144, 64, 49, 23);
    QWidget* effect = AddRadioGroup(page, first ? f.rgFirstEffect : f.rgLastEffect, 12, 92, 125, 61);
    QWidget* shadow = AddColorButton(page, first ? f.bcFirstShadowColor : f.bcLastShadowColor, 84, 116);
    QWidget* bold = AddCheckBox(page, first ? f.cbBoldFirst : f.cbBoldLast, 148, 108);
    QWidget* italic = AddCheckBox(page, first ? f.cbItalicFirst : f.cbItalicLast, 148, 128);
    AddLabel(page, first ? f.Label8 : f.Label3, 12, 160, true);
    QWidget* background =
        AddRadioGroup(page, first ? f.rgFirstBackground : f.rgLastBackground, 8, 176, 201, 89);
    QWidget* single = AddColorButton(page, first ? f.bcFirstSingleColor : f.bcLastSingleColor, 96, 188);
    QWidget* color1 = AddColorButton(page, first ? f.bcFirstColor1 : f.bcLastColor1, 96, 212);
    QWidget* color2 = AddColorButton(page, first ? f.bcFirstColor2 : f.bcLastColor2, 144, 212);
    QWidget* select = AddButton(page, first ? f.btFirstSelect : f.btLastSelect, 96, 236, 93, 21);
    QWidget* position = AddRadioGroup(page, first ? f.rgFirst : f.rgLast, 224, 18, 33, 209);
    AddPreview(page, first ? f.ImFirst : f.ImLast, first ? "Panel2" : "Panel1", 270, 16);
    AddLabel(page, first ? f.Label9 : f.Label1, 224, 244);
    QWidget* text = AddEdit(page, first ? f.edFirst : f.edLast, 296, 240, 313, 22, true);
    QWidget* only = AddCheckBox(page, first ? f.cbOnlyFirst : f.cbOnlyLast, 224, 276);
    QWidget* preview = AddButton(page, first ? f.btPreview1 : f.btPreview2, 63, 268, 75, 25);
    // Down the left column (text, background, preview), then down the right one.
    SetReadingOrder({font, fontColor, size, effect, shadow, bold, italic, background, single, color1, color2,
                     select, preview, position, text, only});
}

// Every bound widget takes its model control's name as its object name. The window keeps a pointer
// to the control, so the control must outlive the window. The sync may be empty, in which case
// only visibility and enabling follow the model.
QWidget* TZephrixWindow::Bind(const TControl& control, QWidget* widget, std::function<void()> sync) {
    widget->setObjectName(Q(control.Name()));
    FBindings.push_back({&control, widget, std::move(sync)});
    return widget;
}

void TZephrixWindow::Place(QWidget* widget, int left, int top, int width, int height) const {
    widget->setGeometry(left, top, width, height);
}

QWidget* TZephrixWindow::AddLabel(QWidget* page, TLabel& label, int left, int top, bool bold) {
    auto* widget = new QLabel(Q(label.Caption), page);
    if (bold) {
        QFont font = widget->font();
        font.setBold(true);
        widget->setFont(font);
    }
    // Labels get no size of their own; adjustSize fits them to their text.
    widget->adjustSize();
    widget->move(left, top);
    return Bind(label, widget, [&label, widget] {
        // The label is resized only when its caption actually changed, so ordinary refreshes leave
        // it alone.
        if (widget->text() != Q(label.Caption)) {
            widget->setText(Q(label.Caption));
            widget->adjustSize();
        }
    });
}

QWidget* TZephrixWindow::AddButton(QWidget* page, TButton& button, int left, int top, int width, int height) {
    auto* widget = new QPushButton(Q(button.Caption), page);
    Place(widget, left, top, width, height);
    // Each click goes through Run, so the model handles it first and the window then refreshes
    // from the model.
    connect(widget, &QPushButton::clicked, this, [this, &button] { Run([&button] { button.Click(); }); });
    return Bind(button, widget, [&button, widget] { widget->setText(Q(button.Caption)); });
}

QWidget* TZephrixWindow::AddCheckBox(QWidget* page, TCheckBox& box, int left, int top) {
    auto* widget = new QCheckBox(Q(box.Caption), page);
    widget->adjustSize();
    widget->move(left, top);
    // Only clicks, which come from the user, reach the model. The sync's setChecked does not emit
    // clicked.
    connect(widget, &QCheckBox::clicked, this,
            [this, &box](bool checked) { Run([&box, checked] { box.SetChecked(checked); }); });
    return Bind(box, widget, [&box, widget] { widget->setChecked(box.Checked()); });
}

QWidget* TZephrixWindow::AddRadioGroup(QWidget* page, TRadioGroup& group, int left, int top, int width,
                                       int height) {
    auto* frame = new TRadioGroupFrame(Q(group.Caption), page);
    Place(frame, left, top, width, height);
    auto* buttons = new QButtonGroup(frame);
    // The items share the room below the caption line evenly, as the classic radio group lays them out.
    const int n = int(group.Items.size());
    const int first = frame->ItemsTop();
    const int step = (height - first - 3) / n;
    for (int i = 0; i < n; ++i) {
        auto* item = new QRadioButton(Q(group.Items[std::size_t(i)]), frame);
        // Items are named after the group plus their index, for example rgFirst_0, which is how
        // the spoken-name table finds them.
        item->setObjectName(Q(group.Name() + "_" + std::to_string(i)));
        const QSize hint = item->sizeHint();
        const int itemHeight = std::min(hint.height(), step);
        // Items with empty captions, such as the narrow position group's, are centred
        // horizontally; captioned items sit 8 pixels in from the left.
        const int x = group.Items[std::size_t(i)].empty() ? (width - hint.width()) / 2 : 8;
        // Each item is centred vertically in its slot, and its width is capped so it stays 4
        // pixels short of the frame's right edge.
        item->setGeometry(x, first + i * step + (step - itemHeight) / 2,
                          std::min(width - x - 4, hint.width()), itemHeight);
        // Each button's id is its item index, so idClicked passes the index straight to the model.
        buttons->addButton(item, i);
    }
    platform::TabToTheCheckedButton(*buttons);
    connect(buttons, &QButtonGroup::idClicked, this,
            [this, &group](int index) { Run([&group, index] { group.SetItemIndex(index); }); });
    return Bind(group, frame, [&group, buttons] {
        // A negative model index means no item is checked. An exclusive group will not let its
        // checked button be unchecked, so exclusivity is lifted for that one change.
        if (group.ItemIndex() >= 0) {
            buttons->button(group.ItemIndex())->setChecked(true);
        } else if (QAbstractButton* checked = buttons->checkedButton()) {
            buttons->setExclusive(false);
            checked->setChecked(false);
            buttons->setExclusive(true);
        }
    });
}

QWidget* TZephrixWindow::AddColorButton(QWidget* page, TColorButton& button, int left, int top) {
    auto* widget = new TColorButtonWidget(page);
    Place(widget, left, top, 45, 22);
    connect(widget, &TColorButtonWidget::ColorChosen, this,
            [this, &button](TColor color) { Run([&button, color] { button.SetColor(color); }); });
    return Bind(button, widget, [&button, widget] { widget->SetColor(button.Color()); });
}

QWidget* TZephrixWindow::AddSpinEdit(QWidget* page, TSpinEdit& spin, int left, int top, int width,
                                     int height) {
    auto* widget = new QSpinBox(page);
    widget->setRange(spin.MinValue, spin.MaxValue);
    // Only the arrows change the size: typing is off.
    widget->findChild<QLineEdit*>()->setReadOnly(true);
    Place(widget, left, top, width, height);
    // valueChanged also fires when the sync calls setValue, but Refresh blocks the widget's
    // signals then, so only the user's changes reach the model.
    connect(widget, &QSpinBox::valueChanged, this,
            [this, &spin](int value) { Run([&spin, value] { spin.SetValue(value); }); });
    return Bind(spin, widget, [&spin, widget] { widget->setValue(spin.Value()); });
}

QWidget* TZephrixWindow::AddFontList(QWidget* page, TFontList& list, int left, int top, int width,
                                     int height) {
    auto* widget = new QComboBox(page);
    widget->setMaxVisibleItems(16);
    Place(widget, left, top, width, height);
    // activated fires only on the user's choice, not on the sync's setCurrentIndex.
    connect(widget, &QComboBox::activated, this,
            [this, &list](int index) { Run([&list, index] { list.SetItemIndex(index); }); });
    return Bind(list, widget, [&list, widget] {
        // The items are reloaded only when their count differs from the model's; the current index
        // is set on every refresh.
        if (widget->count() != int(list.Items().size())) {
            widget->clear();
            for (const auto& name : list.Items()) widget->addItem(Q(name));
        }
        widget->setCurrentIndex(list.ItemIndex());
    });
}

QWidget* TZephrixWindow::AddEdit(QWidget* page, TEdit& edit, int left, int top, int width, int height,
                                 bool forwards) {
    // The fields the user edits are the default texts, whose selection stays visible.
    auto* widget = forwards ? new TSelectionKeepingEdit(page) : new QLineEdit(page);
    Place(widget, left, top, width, height);
    if (forwards)
        connect(widget, &QLineEdit::textEdited, this, [this, &edit](const QString& text) {
            Run([&edit, text] { edit.SetText(text.toStdString()); });
        });
    // What the user typed stays until the model's text changes.
    auto shown = std::make_shared<std::string>();
    return Bind(edit, widget, [&edit, widget, shown] {
        // Nothing happens while the model's text is unchanged. For example, if the model holds
        // "abc" and the user types "abcd" into Edit1, refreshes keep "abcd" until the model's text
        // changes.
        if (edit.Text() == *shown) return;
        *shown = edit.Text();
        // Setting the same text again would reset the cursor and selection, so setText runs only
        // when the shown text differs.
        if (widget->text() != Q(edit.Text())) widget->setText(Q(edit.Text()));
    });
}

QWidget* TZephrixWindow::AddMemo(QWidget* page, TEdit& memo, int left, int top, int width, int height) {
    auto* widget = new QPlainTextEdit(page);
    // Tab moves the focus to the next control instead of inserting a tab character.
    widget->setTabChangesFocus(true);
    Place(widget, left, top, width, height);
    auto shown = std::make_shared<std::string>();
    return Bind(memo, widget, [&memo, widget, shown] {
        if (memo.Text() == *shown) return;
        *shown = memo.Text();
        // Windows line ends are reduced to '\n', so "a\r\nb" shows as two lines rather than with
        // stray carriage returns.
        widget->setPlainText(Q(memo.Text()).replace("\r\n", "\n"));
    });
}

pg::view::TPGImage* TZephrixWindow::AddPreview(QWidget* page, TImageView& view, const char* panelName,
                                               int left, int top) {
    auto* panel = new TBevelPanel(page);
    panel->setObjectName(panelName);
    // The panel is 332x212 pixels, holding a 320x200 picture inside the 6-pixel bevel inset.
    Place(panel, left, top, 320 + 2 * TBevelPanel::kInset, 200 + 2 * TBevelPanel::kInset);
    auto* widget = new pg::view::TPGImage(panel);
    // Only a picture to look at: the keyboard passes it by.
    widget->setFocusPolicy(Qt::NoFocus);
    widget->SetBorder(false);
    widget->SetStretch(pg::view::sAlways);
    Place(widget, TBevelPanel::kInset, TBevelPanel::kInset, 320, 200);
    widget->SetPixelGraphic(view.Picture());
    // A new picture in the model updates the widget directly, outside Refresh. The destructor
    // clears this callback.
    view.OnPictureChange = [widget, &view] { widget->SetPixelGraphic(view.Picture()); };
    FModelViews.push_back(&view);
    // The binding has no sync, so Refresh only follows the model's visibility and enabled state
    // for this widget.
    Bind(view, widget);
    return widget;
}

void TZephrixWindow::Refresh() {
    for (const TBinding& binding : FBindings) {
        // Blocking the bound widget's signals keeps the value setting below from emitting signals
        // that would run back through Run into the model.
        const QSignalBlocker blocker(binding.Widget);
        binding.Widget->setHidden(!binding.Control->Visible());
        binding.Widget->setEnabled(binding.Control->Enabled());
        if (binding.Sync) binding.Sync();
    }
}

// repaint draws immediately, unlike update, so changes show while the model is busy between event
// loop passes.
void TZephrixWindow::PaintNow() {
    Refresh();
    repaint();
}

void TZephrixWindow::Run(const std::function<void()>& handler) {
    // Every user action goes through the model's Dispatch, and the refresh afterwards brings every
    // widget in line with whatever the handler changed.
    FForm.Dispatch(handler);
    Refresh();
}

void TZephrixWindow::NoteWindowPosition() {
    // frameGeometry includes the title bar, so this stores the window's outer position.
    FForm.WindowLeft = frameGeometry().x();
    FForm.WindowTop = frameGeometry().y();
}

void TZephrixWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    NoteWindowPosition();
    // Only the first showing backs up the logos; coming back from the taskbar does not.
    if (!FShown) {
        FShown = true;
        // A zero timeout runs the model's FormShow from the event loop after this show event has
        // finished and the window is on screen.
        QTimer::singleShot(0, this, [this] { Run([this] { FForm.FormShow(); }); });
    }
}

void TZephrixWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Coming back to the window lists the message files again, also where no watch reaches (a
    // folder on a network share).
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Run([this] { FForm.Files.Refresh(); });
}

void TZephrixWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    NoteWindowPosition();
}

void TZephrixWindow::keyPressEvent(QKeyEvent* event) {
    // Escape does not close the main window, unlike a dialog's.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zephrix
