// reelhouse-visualdata: draws the shipped visual data into a folder: the deck set "deck1" and
// the cassette sets in "cassettes". With --preview FOLDER it also writes a still of the deck
// with each cassette set, drawn from the written files.
#include "DeckArt.h"
#include "Preview.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    // Drawing text needs a GUI application, but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2 && !(arguments.size() == 4 && arguments[2] == "--preview")) {
        std::fprintf(stderr, "usage: reelhouse-visualdata FOLDER [--preview PREVIEW-FOLDER]\n");
        return 2;
    }
    const QString folder = arguments[1];
    const QString deckFolder = folder + QStringLiteral("/deck1");
    const QString cassetteFolder = folder + QStringLiteral("/cassettes");
    if (!reelhouse::art::WriteDeckSet(deckFolder) ||
        !reelhouse::art::WriteCassetteSets(cassetteFolder)) {
        std::fprintf(stderr, "reelhouse-visualdata: cannot write into %s\n", qPrintable(folder));
        return 1;
    }
    if (arguments.size() == 4) {
        const QString previews = arguments[3];
        QDir().mkpath(previews);
        for (const QString& set : reelhouse::art::ShippedCassetteSets()) {
            const QImage still = reelhouse::art::PreviewDeck(deckFolder, cassetteFolder, set, 0.3);
            if (still.isNull() || !still.save(previews + "/deck " + set + ".png", "PNG")) {
                std::fprintf(stderr, "reelhouse-visualdata: no preview of %s\n", qPrintable(set));
                return 1;
            }
        }
    }
    return 0;
}
