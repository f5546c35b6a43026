#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Dark desktop themes: under Breeze Dark (KDE's colours in kdeglobals) and
Adwaita dark (Qt's GTK platform theme, where it is installed) the arrow of
the drop-down button under "Averages:" stands out from its button by at
least 3:1, measured on the screenshot, and the panel keeps the timer's own
grey."""

import os

import harness
from harness import check

# The drop-down button at the right end of the combo box at 128,211 (89 x 26).
ARROW_BUTTON = (199, 214, 215, 235)

BREEZE_DARK = """[General]
ColorScheme=BreezeDark

[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252

[Colors:Window]
BackgroundNormal=32,35,38
ForegroundNormal=252,252,252

[Colors:View]
BackgroundNormal=20,22,24
ForegroundNormal=252,252,252

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
"""

GTK_THEME_PLUGINS = ("/usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so",
                     "/usr/lib/aarch64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so")


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = rgb
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def face_and_ink(image, area):
    x0, y0, x1, y1 = area
    counts = {}
    for y in range(y0, y1):
        for x in range(x0, x1):
            p = image.pixel(x, y)
            counts[p] = counts.get(p, 0) + 1
    face = max(counts, key=counts.get)
    ink = max(counts, key=lambda p: contrast(p, face))
    return face, ink


def scenario(desktop):
    config = os.path.join(desktop.workdir, "config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "kdeglobals"), "w") as f:
        f.write(BREEZE_DARK)
    cases = [("Breeze Dark", {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5", "XDG_CONFIG_HOME": config,
                              "QT_QPA_PLATFORMTHEME": ""})]
    if any(os.path.exists(p) for p in GTK_THEME_PLUGINS):
        cases.append(("Adwaita dark", {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}))
    else:
        print("Adwaita dark: Qt's GTK platform theme (qt6-gtk-platformtheme) is not installed, left out")
    for name, env in cases:
        instance = desktop.launch(extra_env=env)
        image = desktop.screenshot(name.replace(" ", "-"))
        face, ink = face_and_ink(image, ARROW_BUTTON)
        ratio = contrast(face, ink)
        print(f"{name}: drop-down arrow {ink} on {face}: {ratio:.1f}:1")
        check(ratio >= 3.0, f"{name}: the drop-down arrow {ink} on its button {face} is only {ratio:.1f}:1")
        x, y = harness.BARE_BACKGROUND
        check(image.pixel(x, y) == harness.PANEL_GREY, f"{name}: the panel is {image.pixel(x, y)}")
        desktop.stop(instance.process)


harness.run(scenario, start_program=False)
