// frm_Preview's timers and its picture box inside the host window, driving the TfrmPreview model.
#pragma once

#include "X11PreviewPane.h"
#include "saver/Preview.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

namespace saver::app {

class TPreviewView : public QObject {
    Q_OBJECT
public:
    // Loads the form for this command line; `endProgram` ends the process when the host goes away
    // or when the line names no usable window.
    TPreviewView(const std::string& commandLine, std::function<void()> endProgram);

private:
    TfrmPreview FModel;
    std::unique_ptr<TX11PreviewPane> FPane;
    QTimer FTimer1;
    QTimer FTimer2;
};

} // namespace saver::app
