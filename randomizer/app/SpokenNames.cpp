// One table for the General page and one for the two logo pages, whose controls differ only in the
// First and Last of their names.
#include "SpokenNames.h"

#include <QLabel>
#include <QString>
#include <QWidget>

namespace zephrix {
namespace {

// Each row names one control by its object name, which may hold "%1". The other fields are spoken
// texts that may hold "%1" and "%2".
struct TSpoken {
    const char* Control;
    const char* Name;        // empty: the caption names it
    const char* Description; // empty: none
    // The label may hold two names separated by '|'. The first serves the First page and the
    // second serves the Last page, chosen by the logo index passed to Apply.
    const char* Label = "";  // the label that captions it, if any
};

// These rows hold no placeholders, so they are applied once, with empty substitutions and logo
// index 0.
const TSpoken kGeneral[] = {
    {"Files", "Text File to use", "The message files of the program's folder", "Label2"},
    {"Edit1", "Question", "", "Label10"},
    {"Memo1", "Answer", "", "Label11"},
    {"btRand", "", "Picks another message from the text file"},
    {"btUse", "", "Puts the question and the answer on the logos"},
    {"btSaveLogos", "", "Installs the two logos as the shutdown screens"},
};

// "%1" stands for First or Last, "%2" for first or second.
const TSpoken kLogo[] = {
    {"%1Font", "Text font", ""},
    {"bc%1FontColor", "Text color", "", "Label7|Label5"},
    {"se%1", "Text size", ""},
    {"rg%1Effect", "Text Effect", ""},
    {"bc%1ShadowColor", "Shadow color", ""},
    {"rg%1Background", "Background", ""},
    {"bc%1SingleColor", "Background color", ""},
    {"bc%1Color1", "Top color of the gradient", ""},
    {"bc%1Color2", "Bottom color of the gradient", ""},
    {"bt%1Select", "", "Chooses the picture behind the %2 logo"},
    {"rg%1", "Text position", ""},
    {"rg%1_0", "Text at the top", ""},
    {"rg%1_1", "Text in the middle", ""},
    {"rg%1_2", "Text at the bottom", ""},
    {"Im%1", "The %2 logo", "Preview"},
    {"ed%1", "Default Text", "Shown when no message is picked", "Label9|Label1"},
};

// `name` fills "%1" everywhere, and `ordinal` fills "%2" only in the spoken texts. For example,
// "bt%1Select" with "Last" and "second" finds btLastSelect and says "the second logo".
void Apply(QWidget& window, const TSpoken& spoken, const QString& name, const QString& ordinal, int logo) {
    const auto fill = [&](const char* text) {
        return QString(text).replace("%1", name).replace("%2", ordinal);
    };
    auto* control = window.findChild<QWidget*>(QString(spoken.Control).replace("%1", name));
    // A row whose control is not found is skipped without effect.
    if (!control) return;
    // An empty Name leaves the control's own caption as its spoken name, and an empty Description
    // leaves any existing description.
    if (*spoken.Name) control->setAccessibleName(fill(spoken.Name));
    if (*spoken.Description) control->setAccessibleDescription(fill(spoken.Description));
    if (*spoken.Label) {
        const QStringList labels = QString(spoken.Label).split('|');
        // For "Label7|Label5", logo 1 picks Label5. For a single name such as "Label2", or an
        // index past the list, value() falls back to the first name. setBuddy ties the label to
        // the control, so its caption names the control and its mnemonic focuses it.
        if (auto* label = window.findChild<QLabel*>(labels.value(logo, labels.front())))
            label->setBuddy(control);
    }
}

} // namespace

void NameControlsForAssistiveTechnology(QWidget& window) {
    for (const TSpoken& spoken : kGeneral) Apply(window, spoken, "", "", 0);
    for (const TSpoken& spoken : kLogo) {
        // Each logo row is applied twice, once per page. For example, "bc%1FontColor" becomes
        // bcFirstFontColor with Label7 and bcLastFontColor with Label5.
        Apply(window, spoken, "First", "first", 0);
        Apply(window, spoken, "Last", "second", 1);
    }
    // The preview buttons are numbered 1 and 2 rather than named First and Last, so they do not
    // fit the table's substitution.
    if (auto* preview = window.findChild<QWidget*>("btPreview1"))
        preview->setAccessibleDescription("Shows the first logo on the whole screen");
    if (auto* preview = window.findChild<QWidget*>("btPreview2"))
        preview->setAccessibleDescription("Shows the second logo on the whole screen");
}

} // namespace zephrix
