// pgraphic: image information, conversion and the list of formats, from the command line.
#include "CommandLine.h"
#include "ProgressBar.h"
#include "Viewer.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/OptimizedPalette.h"
#include "pgraphic/PixelGraphic.h"
#include "pgraphic/TiffSettings.h"
#include "platform/ProgramInfo.h"
#include "platform/ProgramModule.h"
#include "platform/Stream.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pgtool {
namespace {

// Runs `action` on `file`: a failure is reported as "FILE: <format>: <message>". Failures of the
// file itself (opening, creating, writing) name the file already.
template <class TAction> void ForFile(const std::string& file, TAction&& action) {
    try {
        action();
    } catch (const platform::EFOpenError&) {
        throw;
    } catch (const platform::EFCreateError&) {
        throw;
    } catch (const platform::EWriteError&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(file + ": " + e.what());
    }
}

void PrintInfo(const TInfoCommand& command) {
    pg::TPGImageInfo info;
    ForFile(command.File, [&] { info = pg::ReadImageInfo(command.File, 0); });
    std::printf("Description: %s\nSubFormat: %s\nDetails: %s\nWidth: %d\nHeight: %d\nColors: %s\n"
                "BitsPerPixel: %d\nImageCount: %d\n",
                info.Description.c_str(), info.SubFormat.c_str(), info.Details.c_str(), info.Width,
                info.Height, info.Colors.c_str(), info.BitsPerPixel, info.ImageCount);
}

pg::TPixelFormat PaletteFormatFor(int colors) {
    return colors <= 2 ? pg::pf1Bit : colors <= 16 ? pg::pf4Bit : pg::pf8Bit;
}

// One input on its way to the output: loaded, then resized and reduced as asked.
struct TConvertedImage {
    pg::TPixelGraphic Loaded;
    pg::TPixelGraphic Resized;
    pg::TPixelGraphic Reduced;
    pg::TPixelGraphic* Result = &Loaded;
};

void Prepare(const TConvertCommand& command, const std::string& in, TProgressBar& progress,
             TConvertedImage& image) {
    progress.Attach(image.Loaded);
    image.Loaded.SetReadWarningAction(pg::pgwaIgnore);
    ForFile(in, [&] { image.Loaded.LoadIndexFromFile(in, command.Index); });

    if (command.Size) {
        progress.Attach(image.Resized);
        image.Resized.SetSize(command.Size->first, command.Size->second, pg::pf24Bit);
        image.Resized.SetStretchMode(command.Stretch);
        image.Resized.Copy(*image.Result);
        image.Result = &image.Resized;
    }
    if (command.Colors) {
        pg::TPixelGraphic& reduced = image.Reduced;
        progress.Attach(reduced);
        reduced.SetSize(image.Result->Width(), image.Result->Height(), PaletteFormatFor(*command.Colors));
        reduced.SetDither(command.Dither);
        pg::CreateOptimizedPalette(reduced, *image.Result, *command.Colors, command.SystemColors);
        reduced.SetPaletteCount(*command.Colors);
        reduced.Copy(*image.Result);
        image.Result = &reduced;
    }
    image.Result->SetSaveColorResWarningAction(pg::pgwaIgnore);
}

void Convert(const TConvertCommand& command) {
    if (command.In.size() > 1) {
        const pg::TFileFormatWriter* writer = pg::FindWriter(pg::ExtensionOf(command.Out));
        if (writer && !writer->WritesSeveralImages)
            throw std::runtime_error(writer->Description + " files hold a single image");
    }
    TProgressBar progress(stderr);
    if (command.In.size() == 1) {
        TConvertedImage image;
        Prepare(command, command.In.front(), progress, image);
        ForFile(command.Out, [&] { image.Result->SaveToFile(command.Out); });
        return;
    }
    // Each picture is written as soon as it is ready, so that one is held at a time.
    std::optional<pg::TImagesFileWriter> out;
    ForFile(command.Out, [&] { out.emplace(command.Out); });
    for (const std::string& in : command.In) {
        TConvertedImage image;
        Prepare(command, in, progress, image);
        ForFile(command.Out, [&] { out->Add(*image.Result); });
    }
    ForFile(command.Out, [&] { out->Commit(); });
}

void ListFormats() {
    std::printf("Readers:\n");
    for (const auto& reader : pg::FileFormatReaders())
        std::printf("  %-6s %s\n", reader->Extension.c_str(), reader->Description.c_str());
    std::printf("Writers:\n");
    for (const auto& writer : pg::FileFormatWriters()) {
        std::string resolutions;
        for (int r = pg::crBlackWhite; r <= pg::crTrueColor; ++r)
            if (writer->CanWriteResolutions & (1u << r))
                resolutions +=
                    (resolutions.empty() ? "" : ", ") + pg::ColorResolutionName(pg::TColorResolution(r));
        std::printf("  %-6s %s (%s)\n", writer->Extension.c_str(), writer->Description.c_str(),
                    resolutions.c_str());
    }
}

int Run(const TCommand& command) {
    struct {
        void operator()(const TInfoCommand& c) const { PrintInfo(c); }
        void operator()(const TConvertCommand& c) const { Convert(c); }
        void operator()(const TViewCommand&) const {}
        void operator()(const TFormatsCommand&) const { ListFormats(); }
        void operator()(const THelpCommand&) const { std::fputs(kUsage, stdout); }
        void operator()(const TVersionCommand&) const {
            std::printf("pgraphic %s\n", std::string(platform::ProjectVersion()).c_str());
        }
    } visitor;
    std::visit(visitor, command);
    return 0;
}

} // namespace
} // namespace pgtool

// Whether the toolkit has a display to open: Qt aborts without one. A platform plugin named in
// QT_QPA_PLATFORM other than the desktop's own (offscreen, vnc ...) needs no display server.
bool HasDisplay() {
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value && *value;
    };
    const std::string_view platform = named("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    if (platform.starts_with("xcb")) return named("DISPLAY");
    if (platform.starts_with("wayland")) return named("WAYLAND_DISPLAY");
    return !platform.empty() || named("DISPLAY") || named("WAYLAND_DISPLAY");
}

int main(int argc, char** argv) {
    // A write past the file-size limit then fails with a message, and the temporary file goes.
    std::signal(SIGXFSZ, SIG_IGN);
    const auto parsed = pgtool::ParseCommandLine({argv + 1, argv + argc});
    if (const auto* usage = std::get_if<pgtool::TUsageError>(&parsed)) {
        std::fprintf(stderr, "pgraphic: %s\n%s", usage->Message.c_str(), pgtool::kUsage);
        return 2;
    }
    // The tool sees every image of a multi-image file: info counts them, convert reads any.
    pg::PGTIFFMultiImage = true;
    const auto& command = std::get<pgtool::TCommand>(parsed);
    // The viewer reports its own errors, in a message box as well as on stderr; it is a module loaded
    // only for its command, so that the other commands start without the toolkit.
    try {
        if (const auto* view = std::get_if<pgtool::TViewCommand>(&command)) {
            if (!HasDisplay()) {
                std::fputs("pgraphic: cannot open display\n", stderr);
                return 1;
            }
            const auto runViewer = reinterpret_cast<pgtool::TRunViewer>(
                platform::ProgramModuleSymbol(pgtool::kViewerModuleFile, pgtool::kViewerModuleSymbol));
            return runViewer(argc, argv, *view);
        }
        return pgtool::Run(command);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pgraphic: %s\n", e.what());
        return 1;
    }
}
