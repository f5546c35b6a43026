// SPDX-License-Identifier: GPL-3.0-or-later
// kx_draw_artwork OUTDIR: draws every picture of the main window and the
// application icons at 1x and writes them into OUTDIR, for the build to
// embed (artwork_drawing.h).
#include "tools/artwork/artwork_drawing.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kx_draw_artwork OUTDIR\n");
        return 2;
    }
    QString error;
    if (!artwork::WritePictures(args.at(1), &error)) {
        std::fprintf(stderr, "kx_draw_artwork: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
