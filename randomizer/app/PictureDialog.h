// dgOpen: the dialog that picks a background picture, with a preview, among the files the image
// library can read.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace zephrix {

inline constexpr const char* kOpenDialogTitle = "Select a background bitmap";

// Runs the dialog preset with `initialFile`; the chosen file, or nothing when cancelled.
std::optional<std::string> ExecutePictureDialog(QWidget* parent, const std::string& initialFile);

} // namespace zephrix
