// fmZephrix on Qt: the widgets of the three pages, bound to the headless window model. Every user
// action goes through the model's handlers; afterwards the widgets are refreshed from the model.
#pragma once

#include "randomizer/MainForm.h"

#include <QDialog>
#include <functional>
#include <vector>

class QTabWidget;

namespace pg::view {
class TPGImage;
}

namespace zephrix {

class TZephrixWindow : public QDialog {
    Q_OBJECT
public:
    explicit TZephrixWindow(TfmZephrix& form, QWidget* parent = nullptr);
    ~TZephrixWindow() override;

    // Shows the model's state: visibility, enabled state, captions, selections, texts.
    void Refresh();
    // Refreshes and paints at once, so that a long handler starts with the window up to date.
    void PaintNow();
    // Runs a model handler as the message loop does, then refreshes.
    void Run(const std::function<void()>& handler);

    TfmZephrix& Form() const { return FForm; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TBinding {
        const TControl* Control;
        QWidget* Widget;
        std::function<void()> Sync;
    };

    void BuildGeneralPage(QWidget* page);
    void BuildLogoPage(QWidget* page, int logo);
    QWidget* Bind(const TControl& control, QWidget* widget, std::function<void()> sync = {});
    void Place(QWidget* widget, int left, int top, int width, int height) const;
    // Tab goes from the page tabs through `controls` in this order.
    void SetReadingOrder(const std::vector<QWidget*>& controls);
    void NoteWindowPosition();

    QWidget* AddLabel(QWidget* page, TLabel& label, int left, int top, bool bold = false);
    QWidget* AddButton(QWidget* page, TButton& button, int left, int top, int width, int height);
    QWidget* AddCheckBox(QWidget* page, TCheckBox& box, int left, int top);
    QWidget* AddRadioGroup(QWidget* page, TRadioGroup& group, int left, int top, int width, int height);
    QWidget* AddColorButton(QWidget* page, TColorButton& button, int left, int top);
    QWidget* AddSpinEdit(QWidget* page, TSpinEdit& spin, int left, int top, int width, int height);
    QWidget* AddFontList(QWidget* page, TFontList& list, int left, int top, int width, int height);
    QWidget* AddEdit(QWidget* page, TEdit& edit, int left, int top, int width, int height, bool forwards);
    QWidget* AddMemo(QWidget* page, TEdit& memo, int left, int top, int width, int height);
    pg::view::TPGImage* AddPreview(QWidget* page, TImageView& view, const char* panelName, int left, int top);

    TfmZephrix& FForm;
    QWidget* FBody;
    QTabWidget* FPages;
    std::vector<TBinding> FBindings;
    std::vector<TImageView*> FModelViews;
    bool FShown = false;
};

} // namespace zephrix
