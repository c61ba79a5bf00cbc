// The main window offscreen: every control where the window's design puts it, and the window's
// behaviour driven through real widget clicks and keys.
#include "AccessibleNames.h"
#include "ColorButton.h"
#include "FileListWidget.h"
#include "PreviewWindow.h"
#include "QtFormServices.h"
#include "ZephrixWindow.h"
#include "pgraphic/PixelGraphic.h"
#include "pgraphic/view/PGImage.h"
#include "pgraphic/view/PGOpenDialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zephrix {
namespace {

namespace fs = std::filesystem;

// Always draws the first item: the tests know which message a file yields.
class TFirstRandom : public TRandomSource {
public:
    // Reseed does nothing, so the draws stay the same from one test to the next whatever the form
    // does before drawing.
    void Reseed() override {}
    // The bound passed in is ignored and every draw answers 0. Draws counts the calls, so a test
    // can tell whether a handler drew at all, as the Select test does by comparing the count
    // before and after.
    std::uint32_t Next(std::uint32_t) override {
        ++Draws;
        return 0;
    }
    int Draws = 0;
};

// Builds the text of a message file with one question and its answer, under a [Header] section
// that names the Q&A format and a [Data] section that holds the pair.
std::string MessageFile(const std::string& question, const std::string& answer) {
    return "[Header]\nFormat=Q&A\nDescription=Test\n\n[Data]\nQ: " + question + "\nA: " + answer + "\n";
}

// A fingerprint of a picture's pixels, to tell whether a preview changed.
std::string Pixels(const pg::TPixelGraphic* picture) {
    // A missing picture gives an empty string, so two previews without pictures compare equal.
    if (!picture) return {};
    std::string bytes;
    // Appends each scan line's BytesPerRow bytes in turn, padding included, so two pictures give
    // equal strings only when their sizes and every stored byte match.
    for (int y = 0; y < picture->Height(); ++y)
        bytes.append(reinterpret_cast<const char*>(picture->ScanLine(y)),
                     std::size_t(picture->BytesPerRow()));
    return bytes;
}

// Each test gets its own folder tree under the temporary directory, with the installed logos and
// the settings sent into it and two message files beside the program. Message boxes are recorded
// and answered OK instead of being shown.
class MainWindow : public testing::Test {
protected:
    // The folder name carries the process id, so test processes running at the same time do not
    // share a tree.
    MainWindow()
        : Root(fs::temp_directory_path() / ("zephrix-window-" + std::to_string(::getpid()))),
          Recorder([this](const platform::TMessageBoxRequest& request) {
              Boxes.push_back(request);
              if (OnBox) OnBox();
              return platform::TModalResult::mrOK;
          }) {
        // Clears whatever an earlier run with the same process id left behind.
        fs::remove_all(Root);
        fs::create_directories(Root / "prog");
        // WINDIR puts the installed logos, and XDG_CONFIG_HOME the settings, inside Root; setenv's
        // last argument 1 overwrites values already set.
        fs::create_directories(Root / "win");
        ::setenv("WINDIR", (Root / "win").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
        // a.txt and b.txt sort as rows 0 and 1 of the file list, which ClickFile relies on.
        std::ofstream(Root / "prog" / "a.txt") << MessageFile("Question A", "Answer A");
        std::ofstream(Root / "prog" / "b.txt") << MessageFile("Question B", "Answer B");
    }
    // The window holds a reference to the form, so it goes first; the form is destroyed only after
    // FormDestroy has run on it.
    ~MainWindow() override {
        Window.reset();
        if (Form) Form->FormDestroy();
        Form.reset();
        // Leaves Root before removing it, so the working directory is not removed from under the
        // process.
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(Root);
    }

    // The form comes first and the window second, and the order matters: the window is built on a
    // form that already exists.
    void Open() {
        // The services find the window through this lambda each time they need it, because Window
        // is still empty when the services are made.
        TFormServices services = QtFormServices([this] { return Window.get(); });
        // The program path lies in prog, so the form finds a.txt and b.txt beside the program
        // there, and the help page is looked for in prog as well.
        services.ProgramPath = (Root / "prog" / "zephrix").string();
        services.FontFamilies = [] {
            return std::vector<std::string>{"Arial", "Courier New", "DejaVu Sans"};
        };
        // The form shares TFirstRandom with the test, which can then read Draws after a click.
        services.Random = Random;
        // Unless a test asks for the real dialog, the picture dialog is replaced by a counter that
        // answers PictureDialogAnswer; its default, an empty optional, acts as a cancelled dialog.
        if (!RealPictureDialog)
            services.OpenPicture = [this](const std::string&) {
                ++PictureDialogs;
                return PictureDialogAnswer;
            };
        services.OpenDocument = [this](const std::string& target) { Documents.push_back(target); };
        Form = std::make_unique<TfmZephrix>(std::move(services));
        // No command-line arguments, so the form starts as for an interactive run.
        Form->FormCreate({});
        Window = std::make_unique<TZephrixWindow>(*Form);
        Window->show();
        // ASSERT_TRUE here returns only from Open, not from the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }

    // EXPECT rather than ASSERT, because a gtest assertion that aborts cannot be used in a
    // function that returns a value; a missing widget is reported with its name and null is
    // returned.
    template <class T = QWidget> T* Widget(const char* name) const {
        T* widget = Window->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Click(const char* name) { QTest::mouseClick(Widget(name), Qt::LeftButton); }
    // Radio item `index` of a group.
    void ClickItem(const std::string& group, int index) {
        // Radio items are found by the group's name, an underscore and the item's index, for
        // example rgFirstEffect_1 for the second item of rgFirstEffect.
        auto* item = Widget<QRadioButton>((group + "_" + std::to_string(index)).c_str());
        // The click lands 7 pixels from the item's left edge and half way down, not at the item's
        // centre.
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(7, item->height() / 2));
    }
    void ShowPage(int index) {
        // Pages are switched with a real mouse click on the tab's centre, so the tab bar's own
        // signals run just as they do for a user.
        auto* tabs = Widget<QTabWidget>("Pages")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    void ClickFile(int row, Qt::MouseButton button = Qt::LeftButton) {
        auto* files = Widget<TFileListWidget>("Files");
        // visualItemRect gives the row's rectangle in viewport coordinates, which is why the click
        // goes to the viewport and not to the list itself.
        QTest::mouseClick(files->viewport(), button, {}, files->visualItemRect(files->item(row)).center());
    }
    std::string Preview(const char* name) const {
        // Fingerprints the picture the named preview widget is showing at this moment.
        return Pixels(Widget<pg::view::TPGImage>(name)->PixelGraphic());
    }

    fs::path Root;
    std::shared_ptr<TFirstRandom> Random = std::make_shared<TFirstRandom>();
    std::unique_ptr<TfmZephrix> Form;
    std::unique_ptr<TZephrixWindow> Window;
    std::vector<platform::TMessageBoxRequest> Boxes;
    std::function<void()> OnBox;
    platform::TScopedMessageBoxHandler Recorder;
    std::optional<std::string> PictureDialogAnswer;
    int PictureDialogs = 0;
    bool RealPictureDialog = false;
    std::vector<std::string> Documents;
};

// One row of the design table: the control's object name, the object name of its page, its class
// and its geometry relative to its parent widget.
struct TControlRow {
    std::string Name;
    std::string Page;
    const char* Kind;
    // With Width -1, Height is not checked either; the control only has to be at least as wide as
    // its size hint.
    int Left, Top, Width, Height; // Width -1: sized to its caption
    std::string Caption;
    // False for controls that start hidden under the default settings.
    bool Visible = true;
};

// Logo pages share one geometry table; only names and a few captions differ between the two pages,
// so each logo row becomes two rows.
std::vector<TControlRow> ControlTable() {
    std::vector<TControlRow> rows = {
        {"Label2", "General", "QLabel", 22, 16, -1, -1, "Text File to use:"},
        {"Files", "General", "zephrix::TFileListWidget", 8, 32, 129, 177, ""},
        {"Label10", "General", "QLabel", 150, 36, -1, -1, "Question:"},
        {"Edit1", "General", "QLineEdit", 208, 32, 385, 22, ""},
        {"Label11", "General", "QLabel", 152, 80, -1, -1, "Answer:"},
        {"Memo1", "General", "QPlainTextEdit", 208, 76, 385, 85, ""},
        {"btRand", "General", "QPushButton", 224, 176, 89, 25, "Select"},
        {"btUse", "General", "QPushButton", 360, 176, 89, 25, "Use"},
        {"btSaveLogos", "General", "QPushButton", 488, 176, 89, 25, "Save Logos"},
        {"btNavigate", "General", "QPushButton", 49, 228, 225, 25, "About Zephrix"},
        {"btStart", "General", "QPushButton", 337, 228, 225, 25, "Create a shortcut in the Startup Group"},
        {"btHelp", "General", "QPushButton", 49, 260, 225, 25, "Help"},
        {"btSaveExit", "General", "QPushButton", 337, 260, 225, 25, "Save Changes and Exit"},
    };
    // The two logo pages: first-page name, second-page name, then the shared settings.
    struct TLogoRow {
        // First names the control on the page "First", Last its twin on the page "Last".
        std::string First, Last;
        const char* Kind;
        int Left, Top, Width, Height;
        std::string Caption, LastCaption;
        bool Visible;
    };
    // The gradient colour buttons and the Select button start hidden because a single-colour
    // background is the default. The captions of Label8/Label3 and of cbOnlyFirst/cbOnlyLast
    // differ, which is why there is a separate LastCaption.
    const std::vector<TLogoRow> logoRows = {
        {"Label6", "Label4", "QLabel", 12, 12, -1, -1, "Text settings", "Text settings", true},
        {"Bevel3", "Bevel1", "QFrame", 8, 28, 201, 129, "", "", true},
        {"FirstFont", "LastFont", "QComboBox", 16, 36, 177, 22, "Arial", "Arial", true},
        {"Label7", "Label5", "QLabel", 20, 68, -1, -1, "Text Color", "Text Color", true},
        {"bcFirstFontColor", "bcLastFontColor", "zephrix::TColorButtonWidget", 80, 64, 45, 22, "", "", true},
        {"seFirst", "seLast", "QSpinBox", 144, 64, 49, 23, "", "", true},
        {"rgFirstEffect", "rgLastEffect", "QWidget", 12, 92, 125, 61, "Nothing|Shadow|3D",
         "Nothing|Shadow|3D", true},
        {"bcFirstShadowColor", "bcLastShadowColor", "zephrix::TColorButtonWidget", 84, 116, 45, 22, "", "",
         true},
        {"cbBoldFirst", "cbBoldLast", "QCheckBox", 148, 108, -1, -1, "Bold", "Bold", true},
        {"cbItalicFirst", "cbItalicLast", "QCheckBox", 148, 128, -1, -1, "Italic", "Italic", true},
        {"Label8", "Label3", "QLabel", 12, 160, -1, -1, "Background Settings", "Background settings", true},
        {"rgFirstBackground", "rgLastBackground", "QWidget", 8, 176, 201, 89, "Single|Degraded|Bitmap",
         "Single|Degraded|Bitmap", true},
        {"bcFirstSingleColor", "bcLastSingleColor", "zephrix::TColorButtonWidget", 96, 188, 45, 22, "", "",
         true},
        {"bcFirstColor1", "bcLastColor1", "zephrix::TColorButtonWidget", 96, 212, 45, 22, "", "", false},
        {"bcFirstColor2", "bcLastColor2", "zephrix::TColorButtonWidget", 144, 212, 45, 22, "", "", false},
        {"btFirstSelect", "btLastSelect", "QPushButton", 96, 236, 93, 21, "Select", "Select", false},
        {"rgFirst", "rgLast", "QWidget", 224, 18, 33, 209, "||", "||", true},
        {"Panel2", "Panel1", "QWidget", 270, 16, 332, 212, "", "", true},
        {"ImFirst", "ImLast", "pg::view::TPGImage", 6, 6, 320, 200, "", "", true},
        {"Label9", "Label1", "QLabel", 224, 244, -1, -1, "Default Text:", "Default Text:", true},
        {"edFirst", "edLast", "QLineEdit", 296, 240, 313, 22, "", "", true},
        {"cbOnlyFirst", "cbOnlyLast", "QCheckBox", 224, 276, -1, -1,
         "Use Only the first logo (Question on top answer on bottom)",
         "Use Only the second logo (Question on top answer on bottom)", true},
        {"btPreview1", "btPreview2", "QPushButton", 63, 268, 75, 25, "Preview", "Preview", true},
    };
    // Each logo row yields the First twin followed by the Last twin, both with the same position
    // and size.
    for (const auto& r : logoRows) {
        rows.push_back({r.First, "First", r.Kind, r.Left, r.Top, r.Width, r.Height, r.Caption, r.Visible});
        rows.push_back({r.Last, "Last", r.Kind, r.Left, r.Top, r.Width, r.Height, r.LastCaption, r.Visible});
    }
    return rows;
}

// The caption a control shows: its text, a radio group's items joined by "|", a font list's choice.
QString Caption(QWidget* widget) {
    // Checks go from the most specific class outward, so a label is taken before any button test
    // and a button before a combo box.
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    // Colour buttons are buttons too, but their caption counts as empty, because they show a
    // colour and no text.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return qobject_cast<TColorButtonWidget*>(widget) ? QString() : button->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
    // Any other widget is taken as a radio group: only its direct radio children are joined, so
    // rgFirst's three items with empty texts give "||".
    QStringList items;
    for (auto* item : widget->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) items << item->text();
    return items.join('|');
}

// Runs the whole table through the real window: class, page, position, size, caption, visibility
// and enabled state.
TEST_F(MainWindow, EveryControlSitsWhereTheDesignPutsItWithItsCaption) {
    // Default settings: single-colour backgrounds, the shadow effect.
    Open();
    EXPECT_EQ(Window->windowTitle(), "Shutdown logos Randomizer - Version 2.0.2");
    // The window and the page widget are both 620 by 329; three tabs of 205 each take 615 of that
    // width.
    EXPECT_EQ(Window->size(), QSize(620, 329));
    EXPECT_EQ(Window->minimumSize(), Window->maximumSize()) << "not resizable";
    EXPECT_TRUE(Window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(Window->font().pixelSize(), 11);
    EXPECT_EQ(Window->font().family(), "Arial");
    auto* pages = Widget<QTabWidget>("Pages");
    EXPECT_EQ(pages->geometry(), QRect(0, 0, 620, 329));
    ASSERT_EQ(pages->count(), 3);
    const char* const captions[] = {"General Settings", "First Logo", "Second Logo"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages->tabText(i), captions[i]);
        EXPECT_EQ(pages->tabBar()->tabRect(i).width(), 205);
    }
    EXPECT_EQ(pages->currentWidget()->objectName(), "General");

    for (const TControlRow& row : ControlTable()) {
        SCOPED_TRACE(row.Name);
        QWidget* widget = Widget(row.Name.c_str());
        ASSERT_NE(widget, nullptr);
        // inherits takes the class name with its namespace, as in zephrix::TFileListWidget; on
        // failure the widget's actual class is printed.
        EXPECT_TRUE(widget->inherits(row.Kind)) << widget->metaObject()->className();
        QWidget* page = pages->findChild<QWidget*>(QString::fromStdString(row.Page));
        EXPECT_TRUE(page->isAncestorOf(widget));
        // pos is relative to the direct parent, so ImFirst at 6,6 is checked inside Panel2, not
        // against the page.
        EXPECT_EQ(widget->pos(), QPoint(row.Left, row.Top));
        if (row.Width >= 0) {
            EXPECT_EQ(widget->size(), QSize(row.Width, row.Height));
        } else {
            // Only checks that the caption is not clipped; the exact width may follow the font.
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << "caption clipped";
        }
        // Nothing reaches past the page.
        const QRect onPage(widget->mapTo(page, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(page->rect().contains(onPage)) << "page " << page->width() << "x" << page->height();
        // Caption as defined above: the text, the joined radio items, or the font list's current
        // choice, which is Arial by default.
        EXPECT_EQ(Caption(widget).toStdString(), row.Caption);
        // isHidden is used rather than isVisible because only the widget's own hidden flag should
        // count, not whether its page is the current one.
        EXPECT_EQ(!widget->isHidden(), row.Visible);
        EXPECT_TRUE(widget->isEnabled());
    }
}

// Tab goes through each page in reading order, from the page tabs on, and comes back to them.
TEST_F(MainWindow, TabFollowsTheReadingOrderOfEveryPage) {
    // Focus only moves between widgets in an active window, so the window is activated before any
    // key is sent.
    Open();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    // The default button checked first: btSaveExit.
    EXPECT_TRUE(Widget<QPushButton>("btSaveExit")->isDefault());
    const std::vector<std::string> general = {"Pages",   "Files",  "Edit1",       "Memo1",
                                              "btRand",  "btUse",  "btSaveLogos", "btNavigate",
                                              "btStart", "btHelp", "btSaveExit"};
    // A radio group is reached only through its checked item, so the list names the checked items:
    // Effect_1 for the shadow, Background_0 for the single colour, and item 1 of the third group.
    // The Preview button comes after the single-colour button even though it sits lower on the
    // page.
    const auto logo = [](const std::string& n, const std::string& preview) {
        // Defaults: the shadow effect and a single-colour background are checked.
        return std::vector<std::string>{"Pages",
                                        n + "Font",
                                        "bc" + n + "FontColor",
                                        "se" + n,
                                        "rg" + n + "Effect_1",
                                        "bc" + n + "ShadowColor",
                                        "cbBold" + n,
                                        "cbItalic" + n,
                                        "rg" + n + "Background_0",
                                        "bc" + n + "SingleColor",
                                        preview,
                                        "rg" + n + "_1",
                                        "ed" + n,
                                        "cbOnly" + n};
    };
    const std::vector<std::vector<std::string>> pages = {general, logo("First", "btPreview1"),
                                                         logo("Last", "btPreview2")};
    auto* tabs = Widget<QTabWidget>("Pages")->tabBar();
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        ShowPage(page);
        tabs->setFocus();
        std::vector<std::string> order;
        // The guard of 40 presses ends the loop when the focus never comes back to the page tabs.
        for (int guard = 0; guard < 40; ++guard) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // A spin box's field has the focus for its box.
            while (focus->objectName().startsWith("qt_") || focus->objectName().isEmpty())
                focus = focus->parentWidget();
            // The tab bar has no object name of its own here and is named after the tab widget,
            // "Pages".
            const std::string name = focus == tabs ? "Pages" : focus->objectName().toStdString();
            // The second time Pages comes round, the circuit is closed and the collected order is
            // complete.
            if (!order.empty() && name == "Pages") break;
            order.push_back(name);
            // The key goes to the widget that really has the focus, such as a spin box's inner
            // field, and not to the named parent the name was taken from.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(order, pages[std::size_t(page)]);
    }
}

// What a screen reader finds: every control the keyboard reaches, on every page and in the colour
// palette, has a name; labels are tied to their controls; the previews are named images.
TEST_F(MainWindow, EveryFocusableControlHasAnAccessibleName) {
    Open();
    // UnnamedFocusableControls lists every control the keyboard can reach that has no accessible
    // name; the list must be empty.
    EXPECT_EQ(zx::test::UnnamedFocusableControls(*Window), std::vector<std::string>{});
    struct Case {
        const char* Control;
        const char* Name;
    };
    for (const Case& c :
         {Case{"Files", "Text File to use"}, Case{"Edit1", "Question"}, Case{"Memo1", "Answer"},
          Case{"seLast", "Text size"}, Case{"bcFirstColor2", "Bottom color of the gradient"},
          Case{"rgLast_2", "Text at the bottom"}, Case{"edLast", "Default Text"},
          Case{"btSaveExit", "Save Changes and Exit"}}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Widget(c.Control));
        ASSERT_NE(face, nullptr) << c.Control;
        EXPECT_EQ(face->text(QAccessible::Name), c.Name) << c.Control;
    }
    // Labels are tied to their controls as buddies, and a screen reader takes a control's name
    // from its label.
    EXPECT_EQ(Widget<QLabel>("Label10")->buddy(), Widget("Edit1"));
    EXPECT_EQ(Widget<QLabel>("Label5")->buddy(), Widget("bcLastFontColor"));
    EXPECT_EQ(Widget<QLabel>("Label1")->buddy(), Widget("edLast"));
    EXPECT_EQ(Widget<QLabel>("Label7")->text(), "Text Color") << "captions stay as they are";
    // The font colour button's description names its colour: the default font colour of the first
    // logo reads "Lime".
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(Widget("bcFirstFontColor"))->text(QAccessible::Description),
        "Lime");
    // The accessible picture is the preview's inner PicBox, not the TPGImage around it.
    QAccessibleInterface* picture =
        QAccessible::queryAccessibleInterface(&Widget<pg::view::TPGImage>("ImLast")->PicBox());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    EXPECT_EQ(picture->text(QAccessible::Name), "The second logo");
    ASSERT_NE(picture->imageInterface(), nullptr);
    // The image size reported is the logo size, matching the 320 by 200 of ImFirst in the table.
    EXPECT_EQ(picture->imageInterface()->imageSize(), QSize(320, 200));
}

TEST_F(MainWindow, FileClickChangesTheFieldsAndUseRecomposesBothLogos) {
    Open();
    const std::string first = Preview("ImFirst"), last = Preview("ImLast");
    // Row 0 is a.txt, and TFirstRandom picks its first message.
    ClickFile(0);
    EXPECT_EQ(Widget<QLineEdit>("Edit1")->text(), "Question A");
    EXPECT_EQ(Widget<QPlainTextEdit>("Memo1")->toPlainText(), "Answer A");
    // A file click fills only the text fields; the logos are recomposed by btUse alone.
    EXPECT_EQ(Preview("ImFirst"), first) << "the previews wait for \"Use\"";
    EXPECT_EQ(Preview("ImLast"), last);
    Click("btUse");
    EXPECT_NE(Preview("ImFirst"), first);
    EXPECT_NE(Preview("ImLast"), last);
    // Use takes the question from the field as the first logo's text.
    EXPECT_EQ(Form->FirstText, "Question A");
}

TEST_F(MainWindow, RightReleaseClearsTheSelectionAndSelectWithoutAFileDoesNothing) {
    Open();
    // Row 1 is b.txt; after Use the first logo shows Question B.
    ClickFile(1);
    Click("btUse");
    const std::string withMessage = Preview("ImFirst");
    // A right click both deselects the row and leaves the form with ItemIndex -1, its "no file"
    // value.
    ClickFile(0, Qt::RightButton);
    auto* files = Widget<TFileListWidget>("Files");
    EXPECT_TRUE(files->selectedItems().isEmpty()) << "the right button selects nothing";
    EXPECT_EQ(Form->Files.ItemIndex(), -1);
    EXPECT_EQ(Widget<QLineEdit>("Edit1")->text(), "Question B") << "the fields keep the last message";
    // With no file chosen, Use falls back to the default texts and ignores the fields that still
    // show Question B.
    Click("btUse");
    EXPECT_EQ(Form->FirstText, Form->FirstDefault);
    EXPECT_NE(Preview("ImFirst"), withMessage) << "the logos show the default texts";

    // The draw count and preview are taken just before Select is clicked, so anything Select did
    // would show up.
    const int draws = Random->Draws;
    const std::string shown = Preview("ImFirst");
    Click("btRand");
    // Without a chosen file, Select draws nothing and leaves both the fields and the preview as
    // they were.
    EXPECT_EQ(Random->Draws, draws);
    EXPECT_EQ(Widget<QLineEdit>("Edit1")->text(), "Question B");
    EXPECT_EQ(Preview("ImFirst"), shown);
}

TEST_F(MainWindow, OneLogoModeOnTheSecondPage) {
    Open();
    // One-logo mode is turned on from the first logo's page and checked on the second.
    ShowPage(1);
    Click("cbOnlyFirst");
    EXPECT_TRUE(Widget("rgFirst")->isHidden());
    ShowPage(2);
    // Only one of the two "only" boxes can be on: the second is disabled while the first is
    // checked.
    EXPECT_FALSE(Widget("cbOnlyLast")->isEnabled());
    EXPECT_TRUE(Widget("rgLastBackground")->isHidden());
    EXPECT_TRUE(Widget("bcLastSingleColor")->isHidden());
    // In one-logo mode both previews show the same picture, byte for byte.
    EXPECT_EQ(Preview("ImLast"), Preview("ImFirst")) << "both show the first background with both texts";
}

TEST_F(MainWindow, EffectAndBackgroundChoicesShowTheirColourButtons) {
    Open();
    ShowPage(1);
    struct TCase {
        int Effect;
        bool Shadow;
    };
    // Of the three effects only item 1, Shadow, shows the shadow colour button.
    for (const TCase c : {TCase{0, false}, TCase{1, true}, TCase{2, false}}) {
        ClickItem("rgFirstEffect", c.Effect);
        EXPECT_EQ(!Widget("bcFirstShadowColor")->isHidden(), c.Shadow) << c.Effect;
    }
    // Item 2 is the bitmap background: the single colour button hides and the Select button shows.
    ClickItem("rgFirstBackground", 2);
    EXPECT_TRUE(Widget("bcFirstSingleColor")->isHidden());
    EXPECT_FALSE(Widget("btFirstSelect")->isHidden());
}

TEST_F(MainWindow, ChangesOnTheLogoPagesRecomposeTheirLogosAtOnce) {
    Open();
    struct TCase {
        int Page;
        std::function<void()> Change;
        bool First, Last; // which previews change
    };
    // Each case changes one control on one page; First and Last say which previews must differ
    // afterwards, so a change may not touch the other page's logo.
    const std::vector<TCase> cases = {
        {2, [&] { ClickItem("rgLast", 0); }, false, true},
        {1, [&] { Click("cbBoldFirst"); }, true, false},
        {2, [&] { QTest::keyClick(Widget("seLast"), Qt::Key_Up); }, false, true},
        // The default texts are in use: each keystroke puts the new text on the logo at once.
        {1, [&] { QTest::keyClicks(Widget("edFirst"), "!"); }, true, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        ShowPage(cases[i].Page);
        const std::string first = Preview("ImFirst"), last = Preview("ImLast");
        cases[i].Change();
        EXPECT_EQ(Preview("ImFirst") != first, cases[i].First);
        EXPECT_EQ(Preview("ImLast") != last, cases[i].Last);
    }
    // The size starts one step below, so the single Up key press leaves it at 19.
    EXPECT_EQ(Form->seLast.Value(), 19);
    // The typed character ends up at the end of the default text that the form holds.
    EXPECT_EQ(Form->FirstText.back(), '!');
}

TEST_F(MainWindow, CancellingThePictureDialogRepaintsAndABadPictureShowsTheErrorBox) {
    Open();
    ShowPage(1);
    // Starts on the single colour, so choosing item 2 afterwards is a real change.
    ClickItem("rgFirstBackground", 0);
    int pictures = 0;
    // Replaces the model's picture callback with one that counts calls and still passes the
    // picture on to the widget.
    Form->ImFirst.OnPictureChange = [this, &pictures] {
        ++pictures;
        Widget<pg::view::TPGImage>("ImFirst")->SetPixelGraphic(Form->ImFirst.Picture());
    };
    ClickItem("rgFirstBackground", 2);
    // Choosing the bitmap background may already repaint, so the count starts again from zero just
    // before the dialog.
    pictures = 0;
    Click("btFirstSelect");
    // PictureDialogAnswer is still empty here, so the stub dialog reports a cancel.
    EXPECT_EQ(PictureDialogs, 1);
    EXPECT_EQ(pictures, 1) << "the background is painted again after a cancelled dialog";

    // A file that exists but is no picture, so reading it fails.
    std::ofstream(Root / "junk.bmp") << "not a picture";
    PictureDialogAnswer = (Root / "junk.bmp").string();
    Click("btFirstSelect");
    // The failure ends in exactly one box, recorded by Recorder, and not in an exception that
    // escapes the click.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Logo Randomizer");
    EXPECT_EQ(Boxes[0].Text,
              "Cannot read the picture " + (Root / "junk.bmp").string() + ": Unknown file format.");
    // The box leaves the window open, and the next step shows that its handlers still run.
    EXPECT_TRUE(Window->isVisible());
    ClickItem("rgFirstBackground", 0);
    EXPECT_FALSE(Widget("bcFirstSingleColor")->isHidden()) << "the window goes on working";
}

TEST_F(MainWindow, ThePictureDialogStartsAtTheCurrentPictureAndCancelKeepsIt) {
    RealPictureDialog = true;
    Open();
    // The bitmap lies beside the program; an 8 by 8 24-bit picture is enough for the dialog to
    // accept it as the starting file.
    const std::string picture = (Root / "prog" / "back.bmp").string();
    pg::TPixelGraphic back;
    back.SetSize(8, 8, pg::pf24Bit);
    back.SaveToFile(picture);
    // Set straight on the form, so the dialog must take its starting file from the model.
    Form->FirstBitmap = picture;
    ShowPage(1);
    ClickItem("rgFirstBackground", 2);
    bool seen = false;
    // Click blocks while the modal dialog runs, so the checks are queued on a zero timer that
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<pg::view::TPGOpenDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), "Select a background bitmap");
        EXPECT_EQ(dialog->StretchMode(), pg::smFast);
        EXPECT_TRUE(dialog->UseDefaultFilter());
        EXPECT_EQ(dialog->FileName().toStdString(), picture);
        dialog->reject();
    });
    Click("btFirstSelect");
    EXPECT_TRUE(seen);
    // Rejecting the dialog keeps the bitmap that was set before.
    EXPECT_EQ(Form->FirstBitmap, picture);
}

TEST_F(MainWindow, TheSecondGradientColourRepaintsAtOnce) {
    Open();
    ShowPage(2);
    // Item 1 is the gradient background, which shows both gradient colour buttons.
    ClickItem("rgLastBackground", 1);
    auto* top = Widget<TColorButtonWidget>("bcLastColor1");
    ASSERT_FALSE(top->isHidden());
    QTest::mouseClick(top, Qt::LeftButton);
    ASSERT_TRUE(top->Palette()->isVisible());
    // The button opens its palette, whose cells are named cell0, cell1 and so on; cell9 is red, as
    // its tooltip says in the palette test.
    QTest::mouseClick(top->Palette()->findChild<QWidget*>("cell9"), Qt::LeftButton); // red
    EXPECT_FALSE(top->Palette()->isVisible());
    // Red is stored as 0x0000FF: the red byte is the lowest, and the same order turns QColor(1, 2,
    // 3) into 0x030201 further on.
    EXPECT_EQ(top->Color(), 0x0000FF);
    // The preview's top-left pixel shows the new colour right after the click, with no Use and no
    // Preview needed.
    EXPECT_EQ(Widget<pg::view::TPGImage>("ImLast")->PixelGraphic()->GetPixelColor(0, 0), pg::RGB(255, 0, 0));
}

TEST_F(MainWindow, ColourButtonsShowSystemColoursAndOtherOpensTheColourDialog) {
    Open();
    ShowPage(1);
    auto* button = Widget<TColorButtonWidget>("bcFirstFontColor");
    QTest::mouseClick(button, Qt::LeftButton);
    // cell16 is the first cell after the "System colours:" label, so it holds a system colour
    // rather than a plain one.
    QTest::mouseClick(button->Palette()->findChild<QWidget*>("cell16"), Qt::LeftButton); // button face
    // The form stores the system colour's own value, not the RGB it resolves to.
    EXPECT_EQ(Form->bcFirstFontColor.Color(), TColor(0x8000000F));
    // The button is grabbed and sampled at a third of its width, half way down, where it shows its
    // colour, and that pixel must be the resolved RGB.
    const QImage face = button->grab().toImage();
    EXPECT_EQ(QColor(face.pixel(button->width() / 3, button->height() / 2)), QColor(192, 192, 192))
        << "a system colour shows through the colour it stands for";

    QTest::mouseClick(button, Qt::LeftButton);
    // The colour dialog is modal too, so it is answered from a zero timer inside its loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(1, 2, 3));
        dialog->accept();
    });
    QTest::mouseClick(button->Palette()->findChild<QWidget*>("Other"), Qt::LeftButton);
    // The dialog's colour 1, 2, 3 is stored with red in the lowest byte: 0x030201.
    EXPECT_EQ(Form->bcFirstFontColor.Color(), 0x030201);
}

TEST_F(MainWindow, SaveLogosShowsSavingDisabledWhileInstalling) {
    Open();
    // A logo that appeared after the window showed is backed up first: its box shows midway.
    pg::TPixelGraphic logo;
    // The bitmap is written as logo.bmp and then renamed, because the saved file's name must end
    // in .sys.
    logo.SetSize(8, 4, pg::pf24Bit);
    logo.SaveToFile((Root / "logo.bmp").string());
    // The logo turns up only after the window has shown, so it is the save that backs it up and
    // shows its box while the save is still running.
    fs::rename(Root / "logo.bmp", Root / "win" / "logow.sys");
    auto* button = Widget<QPushButton>("btSaveLogos");
    QString captionMeanwhile;
    bool enabledMeanwhile = true;
    // Runs while the backup box is open, so it sees the button as it is in the middle of the save.
    OnBox = [&] {
        captionMeanwhile = button->text();
        enabledMeanwhile = button->isEnabled();
    };
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_FALSE(Boxes.empty());
    // The box must carry a position, and that position is checked against the window's frame.
    ASSERT_TRUE(Boxes[0].Position);
    EXPECT_EQ(QPoint(Boxes[0].Position->X, Boxes[0].Position->Y),
              Window->frameGeometry().topLeft() + QPoint(100, 80))
        << "the window's boxes sit at its left + 100, top + 80";
    EXPECT_EQ(captionMeanwhile, "Saving ...");
    EXPECT_FALSE(enabledMeanwhile);
    // Once the save is over the button has its caption back and is enabled again.
    EXPECT_EQ(button->text(), "Save Logos");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(fs::exists(Root / "win" / "logos.sys"));
}

TEST_F(MainWindow, EnterSavesAndClosesFromAnEditButNotFromTheMemo) {
    Open();
    // The settings file is absent at first, so its existence shows whether a save happened.
    const std::string settings = Form->SettingsFile();
    auto* memo = Widget<QPlainTextEdit>("Memo1");
    memo->setFocus();
    // Return in the memo goes into the text and neither saves nor closes.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_FALSE(fs::exists(settings));
    EXPECT_TRUE(Window->isVisible());

    auto* edit = Widget<QLineEdit>("Edit1");
    edit->setFocus();
    // Return in the single-line edit saves the settings and closes the window.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(fs::exists(settings));
    EXPECT_FALSE(Window->isVisible());
}

TEST_F(MainWindow, TheFirstShowingBacksUpTheLogosComingBackFromMinimisedDoesNot) {
    // A logo the user had: a bitmap, as a backup must be.
    pg::TPixelGraphic logo;
    logo.SetSize(8, 4, pg::pf24Bit);
    logo.SaveToFile((Root / "logo.bmp").string());
    fs::rename(Root / "logo.bmp", Root / "win" / "logow.sys");
    Open();
    // The backup runs after the first showing, not inside it, so the test waits until the box
    // arrives.
    QTRY_COMPARE(Boxes.size(), std::size_t(1));
    EXPECT_EQ(Boxes[0].Text, "A Backup of your existing logow.sys has been done");
    // Removes the backup copy in prog, so a second backup would make it appear again.
    fs::remove(Root / "prog" / "logow.sys");
    Window->showMinimized();
    Window->showNormal();
    // Work the showing queued runs before a zero timer started after it.
    bool queuedWorkDone = false;
    // The timer is posted after showNormal; by the time it fires, anything the showing put in the
    // queue has run.
    QTimer::singleShot(0, Window.get(), [&] { queuedWorkDone = true; });
    QTRY_VERIFY(queuedWorkDone);
    EXPECT_EQ(Boxes.size(), 1u);
    // Neither a second box nor a new backup copy appears on coming back from minimised.
    EXPECT_FALSE(fs::exists(Root / "prog" / "logow.sys"));
}

TEST_F(MainWindow, HelpAndAboutOpenTheShippedPage) {
    Open();
    Click("btHelp");
    Click("btNavigate");
    // The help page sits beside the program path; About opens the same page at its "about" anchor.
    const std::string page = (Root / "prog" / "zephrix.html").string();
    EXPECT_EQ(Documents, (std::vector<std::string>{page, page + "#about"}));
}

TEST_F(MainWindow, PreviewCoversTheScreenAndAClickClosesIt) {
    Open();
    ShowPage(1);
    bool seen = false;
    // The preview is modal and Click blocks until it closes, so the checks run from a timer inside
    // its loop.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<TfmPreview*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        seen = true;
        EXPECT_EQ(preview->geometry(), Window->screen()->geometry());
        // Full-screen state is checked on top of the geometry, because panels are covered only in
        // that state.
        EXPECT_TRUE(preview->isFullScreen()) << "over the panels, where only this state is honoured";
        EXPECT_TRUE(preview->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(preview->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The preview shows the first logo the form composed, compared pixel for pixel.
        EXPECT_EQ(Pixels(preview->Image()->PixelGraphic()), Pixels(Form->FirstLogo.get()));
        QTest::mouseClick(&preview->Image()->PicBox(), Qt::LeftButton);
    });
    Click("btPreview1");
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Escape closes it as well.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    Click("btPreview1");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindow, TheDefaultTextKeepsItsSelectionVisibleWithoutTheFocus) {
    Open();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    ShowPage(1);
    auto* edit = Widget<QLineEdit>("edFirst");
    edit->setFocus();
    // Selects three characters starting at index 4, then moves the focus to another control.
    edit->setSelection(4, 3);
    Widget("seFirst")->setFocus();
    ASSERT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->selectionStart(), 4);
    EXPECT_EQ(edit->selectionLength(), 3);
    // The inactive highlight must match the active one, so the selection does not fade when the
    // edit loses the focus.
    const QPalette& colors = edit->palette();
    EXPECT_EQ(colors.color(QPalette::Inactive, QPalette::Highlight),
              colors.color(QPalette::Active, QPalette::Highlight))
        << "shown as clearly as with the focus";
}

TEST_F(MainWindow, ThePaletteWorksFromTheKeyboardAndNamesItsColours) {
    Open();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    ShowPage(1);
    auto* button = Widget<TColorButtonWidget>("bcFirstFontColor"); // lime green, cell 10
    button->setFocus();
    // Space opens the palette, and the focus lands on the cell of the current colour.
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_TRUE(button->Palette()->isVisible());
    // The default font colour, lime, is in cell10.
    EXPECT_EQ(QApplication::focusWidget(), button->Palette()->findChild<QWidget*>("cell10"));
    // Right to Yellow, down to White, down into the system colours to Selection, Return.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
        QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_FALSE(button->Palette()->isVisible());
    EXPECT_EQ(Form->bcFirstFontColor.Color(), TColor(0x8000000D));

    QTest::keyClick(button, Qt::Key_Space);
    // The palette opens on the colour chosen just before; one Up and four Lefts end at cell12,
    // where the left edge stops any further move.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left})
        QTest::keyClick(QApplication::focusWidget(), key);
    // The cell with the focus is the check that keys go no further than the palette's edge.
    EXPECT_EQ(QApplication::focusWidget(), button->Palette()->findChild<QWidget*>("cell12"))
        << "stops at the edge";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(button->Palette()->isVisible());
    EXPECT_EQ(Form->bcFirstFontColor.Color(), TColor(0x8000000D)) << "Escape chooses nothing";

    QStringList tips;
    // Collects the tooltips of the 20 cells, cell0 to cell19.
    for (int i = 0; i < 20; ++i)
        tips << button->Palette()->findChild<QWidget*>(QString("cell%1").arg(i))->toolTip();
    EXPECT_EQ(tips[9], "Red");
    EXPECT_EQ(tips[18], "Window text (system colour)");
    // No cell may have an empty tooltip.
    EXPECT_EQ(tips.filter(QRegularExpression("^$")).size(), 0);
    auto* label = button->Palette()->findChild<QLabel*>("SystemColors");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "System colours:");
    // The label lies between cell15 and cell16, which separates the plain colours from the system
    // colours.
    EXPECT_LT(label->geometry().bottom(), button->Palette()->findChild<QWidget*>("cell16")->geometry().top());
    EXPECT_GT(label->geometry().top(), button->Palette()->findChild<QWidget*>("cell15")->geometry().bottom());
}

TEST_F(MainWindow, TheFileListShowsFilesAddedMeanwhileAndMarksItsFocus) {
    Open();
    auto* files = Widget<TFileListWidget>("Files");
    ASSERT_EQ(files->count(), 2);
    // A file created while the window is open appears on its own, and the test polls until the
    // count reaches 3.
    std::ofstream(Root / "prog" / "c.txt") << MessageFile("Question C", "Answer C");
    // QTRY_COMPARE keeps processing events while it waits, so the list can update in the meantime.
    QTRY_COMPARE(files->count(), 3);
    EXPECT_EQ(files->item(2)->text(), "c.txt");

    // Without a watch, coming back to the window lists them too.
    ClickFile(1);
    fs::remove(Root / "prog" / "a.txt");
    // The activation change is also sent by hand, so the list is read again even if activating the
    // window sends no such event.
    QEvent activation(QEvent::ActivationChange);
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    // This refresh has to notice the removal of a.txt, which leaves two rows.
    QApplication::sendEvent(Window.get(), &activation);
    QTRY_COMPARE(files->count(), 2);
    // b.txt stays current although its row moved from 1 to 0.
    EXPECT_EQ(files->currentItem()->text(), "b.txt") << "the chosen file stays chosen";

    Widget("Edit1")->setFocus();
    // The list is grabbed without and then with the focus, and the two images must differ.
    const QImage unfocused = files->grab().toImage();
    files->setFocus();
    ASSERT_TRUE(files->hasFocus());
    EXPECT_NE(files->grab().toImage(), unfocused) << "the focus shows";
}

} // namespace
} // namespace zephrix
