// The headless control model: each setter raises the control's notification on a real change.
#include "randomizer/Controls.h"

#include "pgraphic/PixelGraphic.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace zephrix {
namespace {

// A control with no handler attached still changes its value. It just stays silent.
void Raise(const TNotifyEvent& event) {
    if (event) event();
}

// Strings of different lengths never match. Each byte is cast to unsigned char before tolower,
// because a negative char would be undefined behaviour there.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether `name` matches a "*.ext" mask, ignoring case as the Windows file list does.
bool MatchesMask(const std::string& name, const std::string& mask) {
    // substr(1) drops the leading "*", so "*.bmp" compares ".bmp" with the name's tail: "LOGO.BMP"
    // matches, and so does a file named just ".bmp".
    const std::string ext = mask.substr(1);
    return name.size() >= ext.size() && SameText(name.substr(name.size() - ext.size()), ext);
}

} // namespace

void TButton::Click() {
    Raise(OnClick);
}

// Each setter returns early on an unchanged value, so setting the same value twice raises its
// event once.
void TCheckBox::SetChecked(bool value) {
    if (value == FChecked) return;
    FChecked = value;
    Raise(OnClick);
}

// The index is clamped before the comparison. With 3 items, 5 becomes 2, and -7 becomes -1,
// meaning nothing is selected. An empty list always gives -1.
void TRadioGroup::SetItemIndex(int value) {
    value = std::clamp(value, -1, int(Items.size()) - 1);
    if (value == FItemIndex) return;
    FItemIndex = value;
    Raise(OnClick);
}

void TColorButton::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    Raise(OnChange);
}

// std::clamp needs MinValue <= MaxValue. A value out of range is stored at the nearest bound and
// raises OnChange only if that bound differs from the current value.
void TSpinEdit::SetValue(int value) {
    value = std::clamp(value, MinValue, MaxValue);
    if (value == FValue) return;
    FValue = value;
    Raise(OnChange);
}

void TEdit::SetText(std::string value) {
    if (value == FText) return;
    FText = std::move(value);
    Raise(OnChange);
}

// Replacing the items clears the selection without raising OnChange.
void TFontList::SetItems(std::vector<std::string> items) {
    FItems = std::move(items);
    FItemIndex = -1;
}

void TFontList::SetItemIndex(int value) {
    value = std::clamp(value, -1, int(FItems.size()) - 1);
    if (value == FItemIndex) return;
    FItemIndex = value;
    Raise(OnChange);
}

std::string TFontList::SelectedName() const {
    return FItemIndex < 0 ? std::string() : FItems[std::size_t(FItemIndex)];
}

// The name is compared ignoring case. An unknown name falls back to the first item, or to -1 when
// the list is empty. OnChange is raised only if the index actually moves.
void TFontList::SelectByName(const std::string& name) {
    const auto it = std::find_if(FItems.begin(), FItems.end(),
                                 [&](const std::string& item) { return SameText(item, name); });
    SetItemIndex(it == FItems.end() ? (FItems.empty() ? -1 : 0) : int(it - FItems.begin()));
}

// The listing reads FDirectory, not the current directory, so the current directory can be changed
// after it.
void TFileList::SetDirectory(const std::string& folder) {
    FDirectory = folder;
    FItemIndex = -1;
    ListFiles();
    platform::SetCurrentDirectory(folder);
}

// The selection is kept by its exact name across the new listing; if that file is gone, nothing is
// selected. No event is raised.
void TFileList::Refresh() {
    const std::string selected = FItemIndex < 0 ? std::string() : FItems[std::size_t(FItemIndex)];
    ListFiles();
    const auto it = std::find(FItems.begin(), FItems.end(), selected);
    FItemIndex = selected.empty() || it == FItems.end() ? -1 : int(it - FItems.begin());
}

// An error from the directory iterator ends the listing quietly, keeping the names gathered so
// far. Only regular files are listed, sorted ignoring case.
void TFileList::ListFiles() {
    namespace fs = std::filesystem;
    FItems.clear();
    std::error_code error;
    for (fs::directory_iterator it(FDirectory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(error) && MatchesMask(name, Mask)) FItems.push_back(name);
    }
    std::sort(FItems.begin(), FItems.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
}

// The file is chosen by exact, case-sensitive name, and OnClick is not raised. A missing file
// leaves the new folder with nothing selected.
void TFileList::SetFileName(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file = fs::absolute(path);
    SetDirectory(file.parent_path().string());
    const auto it = std::find(FItems.begin(), FItems.end(), file.filename().string());
    FItemIndex = it == FItems.end() ? -1 : int(it - FItems.begin());
}

std::string TFileList::FileName() const {
    if (FItemIndex < 0) return {};
    return (std::filesystem::path(FDirectory) / FItems[std::size_t(FItemIndex)]).string();
}

// An index out of range is ignored. Clicking the item already selected still raises OnClick.
void TFileList::ClickItem(int index) {
    if (index < 0 || index >= int(FItems.size())) return;
    FItemIndex = index;
    Raise(OnClick);
}

void TFileList::MouseUp(TMouseButton button) {
    if (OnMouseUp) OnMouseUp(button);
}

TImageView::TImageView(std::string name) : TControl(std::move(name)) {}

// Only the image's address is kept, so the image must outlive any use the view makes of it.
void TImageView::SetPixelGraphic(const pg::TPixelGraphic& image) {
    FPicture = &image;
    Raise(OnPictureChange);
}

void TPageControl::SelectPage(const std::string& page) {
    if (page == FActivePage) return;
    FActivePage = page;
    Raise(OnChange);
}

} // namespace zephrix
