# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads vornix through AT-SPI as a screen reader does, and checks what it finds.

    atspi_check.py VORNIX DATA_DIR

Run by run-atspi.sh inside a private X server, D-Bus session and AT-SPI bus. Starts vornix in
DATA_DIR with the AT-SPI bridge on, prints the tree of each window it opens, and fails on a
control without a name, a role that does not fit, a name that does not follow its caption, a
dialog without its modal state, a control reported as showing while hidden or covered, and on
results (the report after 分析, the chart summary after 開始繪製) that reach no screen reader
without moving the focus.
"""

import os
import re
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

VORNIX, DATA = sys.argv[1], sys.argv[2]
failures = []

# Roles a screen-reader user meets as something to read or to work: each needs a name.
NAMED_ROLES = {
    "alert", "chart", "check box", "combo box", "dialog", "frame", "icon", "image", "label",
    "list", "list item", "notification", "push button", "radio button", "scroll bar",
    "slider", "spin button", "text", "toggle button",
}
BUTTON_ROLES = {"push button", "toggle button"}


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


def pump(seconds):
    """Lets the events of the next `seconds` arrive."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_for(what, predicate, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            result = predicate()
        except GLib.Error:
            result = None
        if result:
            return result
        pump(0.05)
    fail("timed out waiting for " + what)
    return None


def states(obj):
    return {pyatspi.stateToString(s) for s in obj.getState().getStates()}


def role(obj):
    return obj.getRoleName()


def children(obj):
    return [obj.getChildAtIndex(i) for i in range(obj.childCount)]


def walk(obj, path=()):
    yield obj, path
    for child in children(obj):
        if child is not None:
            yield from walk(child, path + (obj,))


def extents(obj):
    try:
        e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)
    except NotImplementedError:
        return None


def label(obj):
    return "%s %r" % (role(obj), obj.name)


def dump(window, title):
    print("=== %s" % title)
    for obj, path in walk(window):
        print("%s%s | %r | %r | %s" % ("  " * len(path), role(obj), obj.name, obj.description,
                                       ",".join(sorted(states(obj)))))
    print(flush=True)


def find(root, name, roles=None, showing_only=False):
    for obj, _ in walk(root):
        if obj.name == name and (roles is None or role(obj) in roles):
            if not showing_only or "showing" in states(obj):
                return obj
    return None


def need(root, name, roles):
    obj = find(root, name, roles)
    if obj is None:
        fail("no %s named %r" % ("/".join(sorted(roles)), name))
    return obj


def actions(obj):
    try:
        a = obj.queryAction()
    except NotImplementedError:
        return []
    return [a.getName(i) for i in range(a.nActions)]


def act(obj, action):
    a = obj.queryAction()
    for i in range(a.nActions):
        if a.getName(i) == action:
            a.doAction(i)
            return
    fail("%s has no %s action" % (label(obj), action))


def activate(title):
    """Gives the X input focus to the window of that title, as a window manager would."""
    try:
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title,
                        "windowfocus", "--sync"], timeout=10, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except (OSError, subprocess.SubprocessError) as error:
        fail("could not focus the window %r: %s" % (title, error))


def check_tree(window, title):
    """The rules every window keeps, whatever its controls."""
    for obj, path in walk(window):
        st = states(obj)
        r = role(obj)
        if r in NAMED_ROLES and not obj.name.strip():
            fail("%s: a %s without a name" % (title, r))
        if r == "label" and [a for a in actions(obj) if a != "SetFocus"]:
            fail("%s: label %r can be pressed: it is a button" % (title, obj.name))
        # Showing means that the user can see it: inside showing parents, and not the same
        # area as another showing control beside it, which would hide one of the two. Qt
        # reports the items of a closed drop-down list as showing; they are transient.
        if "showing" in st and "transient" not in st:
            hidden = [p for p in path if "showing" not in states(p)]
            if hidden:
                fail("%s: %s reported as showing inside hidden %s" %
                     (title, label(obj), label(hidden[-1])))
    for obj, _ in walk(window):
        shown = [c for c in children(obj) if c is not None and "showing" in states(c)
                 and role(c) != "filler"]
        for i, a in enumerate(shown):
            for b in shown[i + 1:]:
                ea, eb = extents(a), extents(b)
                if ea and ea == eb and ea[2] > 0 and ea[3] > 0:
                    fail("%s: %s and %s both reported as showing at %s: one is covered" %
                         (title, label(a), label(b), ea))


def check_roles(window, title, expected):
    """Each name is that of a showing control of one of those roles; anything else showing of
    the same name is the caption beside it."""
    for name, roles in expected:
        objs = [o for o, _ in walk(window) if o.name == name and "showing" in states(o)]
        if not [o for o in objs if role(o) in roles]:
            fail("%s: %r is %s, not a %s" % (title, name, [role(o) for o in objs] or "missing",
                                              "/".join(sorted(roles))))
        for o in objs:
            if role(o) not in roles and role(o) != "label":
                fail("%s: %r is a %s, not a %s" % (title, name, role(o), "/".join(sorted(roles))))


def labelled_by(obj):
    names = []
    for rel in obj.getRelationSet():
        if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [rel.getTarget(i).name for i in range(rel.getNTargets())]
    return names


class Events:
    """object:state-changed:showing of notifications, with what they said."""

    def __init__(self):
        self.notices = []
        pyatspi.Registry.registerEventListener(self.on_showing, "object:state-changed:showing")

    def on_showing(self, event):
        try:
            if event.detail1 == 1 and event.source.getRoleName() == "notification":
                self.notices.append((event.source.name, event.source.description))
        except GLib.Error:
            pass

    def next_notice(self, what, since, timeout=5.0):
        return wait_for(what, lambda: self.notices[since] if len(self.notices) > since else None,
                        timeout)


def lines_cover(text_obj, title):
    """Every character belongs to the text line found at its offset, line breaks included."""
    text = text_obj.queryText()
    count = text.characterCount
    whole = text.getText(0, count)
    breaks = [i for i, c in enumerate(whole) if c in "\n\u2029"]
    if not breaks:
        fail("%s: the report has no line break to check" % title)
    for offset in range(count):
        content, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        if not (start <= offset < end):
            kind = "the line break" if offset in breaks else "character"
            fail("%s: %s at offset %d lies in no line (the line found is %d-%d)" %
                 (title, kind, offset, start, end))
            return
        if whole[start:end] != content:
            fail("%s: line %d-%d reads %r" % (title, start, end, content))
            return
    print("%s: %d characters, every one in its line; breaks at %s" % (title, count, breaks))


def runs_cover(window, title):
    """Each text's attribute runs hold the characters they are asked for: a screen reader reads
    a line as its runs, and an empty run loses a character."""
    for obj, _ in walk(window):
        if role(obj) != "text":
            continue
        text = obj.queryText()
        for offset in range(text.characterCount):
            _, start, end = text.getAttributeRun(offset, False)
            if not (start <= offset < end):
                fail("%s: the text run of %r at offset %d is %d-%d" %
                     (title, obj.name, offset, start, end))
                break


def same_text(a, b):
    return a.replace("\u2029", "\n").strip() == b.replace("\u2029", "\n").strip()


def main():
    signal.alarm(170)  # run-atspi.sh ends everything after 180 s in any case
    Atspi.set_timeout(5000, 10000)
    # Someone else's log: 160 cm. Recording for 170 cm asks whether to start a new one.
    with open(os.path.join(DATA, "hwdata.csv"), "wb") as f:
        lines = [b"1,2026/12/20,160,52", b"2,2026/12/19,160,53.5", b"3,2026/12/18,160,51"]
        lines += [b"%d,0,0,0" % n for n in range(4, 31)]
        f.write(b"".join(line + b"\r\n" for line in lines))
    # The same three days in the history, and two weeks of an older log.
    with open(os.path.join(DATA, "hwhistory.csv"), "wb") as f:
        rows = [b"date,height_cm,weight_kg,log"]
        rows += [b"2026-06-%02d,170,%d,1" % (d, 70 + d % 3) for d in range(1, 15)]
        rows += [b"2026-12-18,160,51,2", b"2026-12-19,160,53.5,2", b"2026-12-20,160,52,2"]
        f.write(b"".join(row + b"\r\n" for row in rows))
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               QT_ACCESSIBILITY="1")
    log = open(os.path.join(DATA, "vornix.log"), "wb")
    app_process = subprocess.Popen([VORNIX], cwd=DATA, env=env, stdout=log, stderr=log,
                                   stdin=subprocess.DEVNULL)
    try:
        run()
        # 結束 was pressed last: the program ends by itself.
        try:
            status = app_process.wait(10)
            print("vornix ended with status %d" % status)
            if status != 0:
                fail("vornix ended with status %d" % status)
        except subprocess.TimeoutExpired:
            fail("vornix did not end after 結束")
    finally:
        if app_process.poll() is None:
            app_process.terminate()
            try:
                app_process.wait(5)
            except subprocess.TimeoutExpired:
                app_process.kill()
                app_process.wait()
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("all checks passed")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is not None and app.name == "vornix" and app.childCount > 0:
            return app
    return None


def run():
    events = Events()
    app = wait_for("vornix on the accessibility bus", application, 30)
    if not app:
        return
    window = wait_for("the main window", lambda: next(
        (w for w in children(app) if w is not None and w.name.startswith("Vornix")), None))
    if not window:
        return
    activate("^Vornix")
    wait_for("the main window to be active", lambda: "active" in states(window))
    pump(0.3)
    dump(window, "main window, view T")
    if role(window) != "frame":
        fail("the main window is a %s, not a frame" % role(window))
    check_tree(window, "view T")
    check_roles(window, "view T", [
        ("分析", BUTTON_ROLES), ("設定", BUTTON_ROLES), ("結束", BUTTON_ROLES),
        ("資料列管", BUTTON_ROLES), ("管制圖表", BUTTON_ROLES), ("女性", {"radio button"}),
        ("男性", {"radio button"}), ("身高", {"text"}), ("體重", {"text"}),
        ("測量方式", {"combo box", "panel"}), ("結果分析", {"panel", "text"}),
        ("垂直捲軸", {"scroll bar"}),
    ])
    area = need(window, "結果分析", {"panel"})
    chart = need(window, "管制圖表", {"chart"})
    box = need(window, "結果分析", {"text"})
    if chart and "showing" in states(chart):
        fail("view T: the chart behind the result box is reported as showing")
    for unit, name in (("公分", "身高"), ("公斤", "體重")):
        obj = find(window, name, {"text"})
        if obj and obj.description != unit:
            fail("%s is described %r, not %r" % (name, obj.description, unit))

    # 分析 with the focus on it, as after Tab or a click: the report must be told.
    high, weight = find(window, "身高", {"text"}), find(window, "體重", {"text"})
    run_button = find(window, "分析", BUTTON_ROLES)
    if not (high and weight and run_button and box and area):
        return
    high.queryEditableText().setTextContents("170")
    weight.queryEditableText().setTextContents("60")
    act(run_button, "SetFocus")
    wait_for("the focus on 分析", lambda: "focused" in states(run_button))
    before = len(events.notices)
    act(run_button, "Press")
    notice = events.next_notice("a notification after 分析", before)
    report = box.queryText().getText(0, -1)
    print("after 分析: notification %r" % (notice,))
    if notice:
        if notice[0] != area.name or not same_text(notice[1], report):
            fail("the notification after 分析 says %r, the result box %r" % (notice, report))
        if "依「標準體重計算法」來分析" not in notice[1]:
            fail("the notification after 分析 is not the report: %r" % (notice[1],))
    if "focused" not in states(run_button):
        fail("the focus left 分析 after the report")
    lines_cover(box, "result box")
    runs_cover(window, "view T")

    # 資料列管 for a height that is not the log's: the question, with its warning icon.
    record = find(window, "資料列管", BUTTON_ROLES)
    act(record, "Press")
    question = wait_for("the new-log question", lambda: next(
        (w for w in children(app) if w is not None and role(w) in {"alert", "dialog"}), None))
    if question:
        activate("^說明$")
        pump(0.3)
        dump(question, "new-log question")
        check_tree(question, "new-log question")
        if role(question) != "alert":
            fail("the new-log question is a %s, not an alert" % role(question))
        if not find(question, "警告", {"icon", "image"}):
            fail("the new-log question's icon has no name")
        no = next((o for o, _ in walk(question) if role(o) in BUTTON_ROLES and
                   re.search(r"No|否", o.name)), None)
        if no:
            act(no, "Press")
        wait_for("the question to close", lambda: question not in children(app) or
                 "showing" not in states(question))
        activate("^Vornix")
        pump(0.3)

    # View P: the frame's caption, and every name that follows it.
    act(find(window, "管制圖表", BUTTON_ROLES), "Press")
    wait_for("the result frame to be named by its new caption 管制圖表",
             lambda: area.name == "管制圖表")
    pump(0.3)
    dump(window, "main window, view P")
    check_tree(window, "view P")
    check_roles(window, "view P", [
        ("開始繪製", BUTTON_ROLES), ("結果分析", BUTTON_ROLES), ("管制圖表", {"panel", "chart"}),
    ])
    if "showing" in states(box):
        fail("view P: the result box behind the chart is reported as showing")
    if "showing" not in states(chart):
        fail("view P: the chart in front is not reported as showing")
    draw = find(window, "開始繪製", BUTTON_ROLES)
    if not draw:
        return
    act(draw, "SetFocus")
    wait_for("the focus on 開始繪製", lambda: "focused" in states(draw))
    before = len(events.notices)
    act(draw, "Press")
    notice = events.next_notice("a notification after 開始繪製", before)
    wait_for("the result frame to be named by the chart's caption",
             lambda: area.name.startswith("管制圖表<"))
    print("after 開始繪製: frame %r, notification %r" % (area.name, notice))
    if notice:
        if notice[0] != area.name or notice[1] != chart.description or not notice[1]:
            fail("the notification after 開始繪製 says %r; frame %r, chart %r" %
                 (notice, area.name, chart.description))
    if "focused" not in states(draw):
        fail("the focus left 開始繪製 after the chart")
    for obj in (chart, draw, find(window, "結果分析", BUTTON_ROLES)):
        if obj and labelled_by(obj) != [area.name]:
            fail("%s is labelled by %r, not by the caption %r" %
                 (label(obj), labelled_by(obj), area.name))
    dump(window, "main window, view P after 開始繪製")
    check_tree(window, "view P after 開始繪製")

    # The settings dialog.
    act(find(window, "設定", BUTTON_ROLES), "Press")
    dialog = wait_for("the settings dialog", lambda: next(
        (w for w in children(app) if w is not None and w.name == "基本繪圖設定"), None))
    if dialog:
        activate("^基本繪圖設定$")
        pump(0.3)
        dump(dialog, "settings dialog")
        check_dialog(dialog)
        cancel = find(dialog, "取消", BUTTON_ROLES)
        if cancel:
            act(cancel, "Press")
        wait_for("the dialog to close", lambda: dialog not in children(app) or
                 "showing" not in states(dialog))
    check_history(app, window, events)
    check_method_news(window, events)
    act(find(window, "結束", BUTTON_ROLES), "Press")


def key(keys):
    try:
        subprocess.run(["xdotool", "key", "--clearmodifiers", keys], timeout=10, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except (OSError, subprocess.SubprocessError) as error:
        fail("could not type %s: %s" % (keys, error))


# The captions of 統計, each with a value beside it.
FIGURES = ["起始日期：", "結束日期：", "筆數：", "最低體重：", "最高體重：", "平均體重：",
           "趨勢變化："]


def check_history(app, window, events):
    """The history window: its figures readable, each with its caption, and a change of range
    told with the new figures."""
    activate("^Vornix")
    pump(0.3)
    key("ctrl+h")
    history = wait_for("the history window", lambda: next(
        (w for w in children(app) if w is not None and w.name == "歷史紀錄"
         and "showing" in states(w)), None))
    if not history:
        return
    activate("^歷史紀錄$")
    pump(0.5)
    dump(history, "history window")
    check_tree(history, "history window")
    check_roles(history, "history window", [
        ("趨勢線", {"check box"}), ("儲存圖表", BUTTON_ROLES), ("歷史圖表", {"chart"}),
        ("統計", {"panel"}),
    ])
    # Qt names a combo box by its choice; the caption beside it labels it.
    combos = [o for o, _ in walk(history) if role(o) == "combo box"]
    for combo, caption in zip(combos, ("範圍：", "紀錄檔：")):
        if labelled_by(combo) != [caption]:
            fail("history window: %s is labelled by %r, not %r" %
                 (label(combo), labelled_by(combo), caption))
    panel = need(history, "統計", {"panel"})
    if panel:
        labels = [o.name for o, _ in walk(panel) if role(o) == "label"]
        captions = [n for n in labels if n.endswith("：")]
        # Every caption there is, these and any added later, has its value beside it.
        for caption in sorted(set(FIGURES) | set(captions)):
            values = [n for n in labels if n.startswith(caption) and len(n) > len(caption)]
            if not values:
                fail("統計: %r has no value a reader finds (labels %s)" % (caption, labels))
        print("統計 as read: %s" % [n for n in labels if not n.endswith("：")])
    chart = find(history, "歷史圖表", {"chart"})
    if chart and not chart.description.startswith("最近 90 天："):
        fail("the history chart is described %r" % chart.description)
    chart_focus = chart and "focusable" in states(chart)
    if chart and not chart_focus:
        fail("the history chart takes no focus")

    # Down on the range list: 90 天 to 一年, told with the new figures.
    ranges = combos[0] if combos else None
    if not ranges:
        fail("history window: no combo box for the range")
        return
    ranges.queryComponent().grabFocus()
    wait_for("the focus on 範圍", lambda: "focused" in states(ranges))
    before = len(events.notices)
    key("Down")
    notice = events.next_notice("a notification after a change of range", before)
    print("after Down on 範圍: notification %r" % (notice,))
    if notice:
        if notice[0] != "歷史紀錄":
            fail("the range's notification is titled %r" % notice[0])
        if not notice[1].startswith("最近一年："):
            fail("the range's notification does not say the new range: %r" % notice[1])
        for caption in ("筆數：3", "結束日期：2026/12/20", "平均體重："):
            if caption not in notice[1]:
                fail("the range's notification lacks %r: %r" % (caption, notice[1]))
    if "focused" not in states(ranges):
        fail("the focus left 範圍 after the notification")

    # Esc closes it.
    key("Escape")
    wait_for("the history window to close on Esc", lambda: history not in children(app) or
             "showing" not in states(history))


def check_method_news(window, events):
    """Up and Down on the closed 測量方式 list are told: Qt 6.4 says nothing of them."""
    activate("^Vornix")
    pump(0.3)
    result = find(window, "結果分析", BUTTON_ROLES)
    if result:
        act(result, "Press")  # back to view T, where the list has all its methods
    methods = next((o for o, _ in walk(window) if role(o) == "combo box"), None)
    if not methods:
        fail("no combo box 測量方式")
        return
    # A combo box has no SetFocus action: from 結束, the next control in the Tab order.
    end = find(window, "結束", BUTTON_ROLES)
    act(end, "SetFocus")
    wait_for("the focus on 結束", lambda: "focused" in states(end))
    key("shift+Tab")
    wait_for("the focus on 測量方式", lambda: "focused" in states(methods))
    before = len(events.notices)
    key("Down")
    notice = events.next_notice("a notification after a change of method", before)
    print("after Down on 測量方式: notification %r" % (notice,))
    if notice and notice != ("測量方式", "體格檢查計算法"):
        fail("the method's notification says %r" % (notice,))


def check_dialog(dialog):
    if role(dialog) != "dialog":
        fail("the settings dialog is a %s" % role(dialog))
    if "modal" not in states(dialog):
        fail("the settings dialog is not reported modal")
    check_tree(dialog, "settings dialog")
    runs_cover(dialog, "settings dialog")
    check_roles(dialog, "settings dialog", [
        ("確定", BUTTON_ROLES), ("取消", BUTTON_ROLES), ("預設", BUTTON_ROLES),
        ("上限", {"text"}), ("下限", {"text"}), ("紅色", {"scroll bar"}),
        ("標準值", {"radio button"}), ("顯示完美值", {"check box"}),
    ])
    for name in ("上限", "下限"):
        obj = find(dialog, name, {"text"})
        if obj and obj.description != "公斤":
            fail("%s is described %r, not '公斤'" % (name, obj.description))
    count = need(dialog, "顯示幾筆資料在畫面上", {"text"})
    if count and count.description != "可輸入 10 至 30":
        fail("the count box is described %r" % count.description)
    captions = {o.name for o, _ in walk(dialog) if role(o) == "label"}
    swatches = {}
    for name in ("管制線顏色", "完美值顏色", "連接線顏色", "圖表底色"):
        obj = need(dialog, name, BUTTON_ROLES)
        if not obj:
            continue
        swatches[name] = obj
        if name in captions:
            fail("swatch %r is named like a caption" % name)
        if not re.fullmatch(r"紅 \d+，綠 \d+，藍 \d+", obj.description):
            fail("swatch %r is described %r, not by its colour" % (name, obj.description))
        if "Press" not in actions(obj):
            fail("swatch %r cannot be pressed: %s" % (name, actions(obj)))
    if len(swatches) < 4:
        return
    chosen = [n for n, o in swatches.items() if "checked" in states(o)]
    if chosen != ["管制線顏色"]:
        fail("the swatch the bars edit at the start is %s, not 管制線顏色" % chosen)
    back = swatches["圖表底色"]
    act(back, "Press")
    wait_for("圖表底色 checked", lambda: "checked" in states(back))
    chosen = [n for n, o in swatches.items() if "checked" in states(o)]
    if chosen != ["圖表底色"]:
        fail("after pressing 圖表底色 the checked swatches are %s" % chosen)
    red = find(dialog, "紅色", {"scroll bar"})
    parts = [int(p) for p in re.findall(r"\d+", back.description)]
    if red and parts and int(red.queryValue().currentValue) != parts[0]:
        fail("after pressing 圖表底色 the red bar shows %s, the swatch %r" %
             (red.queryValue().currentValue, back.description))
    print("swatches: %s" % {n: (o.description, "checked" in states(o))
                            for n, o in swatches.items()})


if __name__ == "__main__":
    main()
