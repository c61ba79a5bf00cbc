// zephrix's main window offscreen: a click on "Use" recomposes both logos and repaints both previews.
#include "QtFormServices.h"
#include "ZephrixWindow.h"
#include "pgraphic/view/PGImage.h"

#include <QApplication>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void UseClick(benchmark::State& state) {
    // The process id in the name keeps runs that happen at the same time from sharing a directory.
    const fs::path dir = fs::temp_directory_path() / ("zephrix-window-bench-" + std::to_string(::getpid()));
    // WINDIR is pointed at a fresh directory inside it, and setenv's 1 overwrites any value the
    // environment already had.
    fs::create_directories(dir / "win");
    ::setenv("WINDIR", (dir / "win").c_str(), 1);
    {
        zephrix::TFormServices services = zephrix::QtFormServices([] { return nullptr; });
        services.ProgramPath = (dir / "zephrix").string();
        zephrix::TfmZephrix form(std::move(services));
        form.FormCreate({});
        zephrix::TZephrixWindow window(form);
        window.show();
        // Looked up by object name; if a name no longer matches, the pointer is null and the click
        // in the loop crashes.
        auto* use = window.findChild<QPushButton*>("btUse");
        auto* first = window.findChild<pg::view::TPGImage*>("ImFirst");
        auto* last = window.findChild<pg::view::TPGImage*>("ImLast");
        for (auto _ : state) {
            use->click();
            // Painting both previews, as the screen would show them.
            benchmark::DoNotOptimize(first->grab());
            benchmark::DoNotOptimize(last->grab());
        }
        // Called inside the block while the window still exists; the window, declared after the
        // form, is destroyed before it.
        form.FormDestroy();
    }
    // The working directory is moved out of dir before remove_all deletes it.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}
BENCHMARK(UseClick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication is constructed, which chooses the platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
