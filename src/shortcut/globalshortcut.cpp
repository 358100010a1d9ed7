/*
 * Turns the text of a shortcut into one Qt key code with modifiers and spells it out again in the
 * form each desktop expects. Text comes in through fromText(), which gives a reason when it
 * refuses, or through fromAccelerator(), which answers only with an empty shortcut. Letters,
 * digits, function keys and the NamedKeys table are the keys known here, so a new kind of key has
 * to be added to bindable(), keyName() and keysym() alike. The writers add modifiers in a fixed
 * order, so equal shortcuts give equal text.
 */
#include "globalshortcut.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <array>

namespace {

// Longer text is no key with modifiers: "Ctrl+Shift+Alt+Meta+" and the longest key name fit.
constexpr qsizetype MaxText = 64;

// The keys every desktop can bind, by their X keysym and its name, which GNOME, Xfce and sway
// use alike. Letters and digits are reckoned, not listed.
struct NamedKey {
    int key;
    quint32 keysym;
    const char *name;
};
// The order matters where a key has two rows: namedKey() takes the first, so the name to write out
// must stand before those that are only read. The count must match the rows, since a spare one
// would be all zeros and make key 0 look bindable.
constexpr std::array<NamedKey, 31> NamedKeys = {{
    {Qt::Key_Space, 0x20, "space"},
    {Qt::Key_Apostrophe, 0x27, "apostrophe"},
    {Qt::Key_Comma, 0x2c, "comma"},
    {Qt::Key_Minus, 0x2d, "minus"},
    {Qt::Key_Period, 0x2e, "period"},
    {Qt::Key_Slash, 0x2f, "slash"},
    {Qt::Key_Semicolon, 0x3b, "semicolon"},
    {Qt::Key_Equal, 0x3d, "equal"},
    {Qt::Key_BracketLeft, 0x5b, "bracketleft"},
    {Qt::Key_Backslash, 0x5c, "backslash"},
    {Qt::Key_BracketRight, 0x5d, "bracketright"},
    {Qt::Key_QuoteLeft, 0x60, "grave"},
    {Qt::Key_Backspace, 0xff08, "BackSpace"},
    {Qt::Key_Tab, 0xff09, "Tab"},
    {Qt::Key_Return, 0xff0d, "Return"},
    {Qt::Key_Pause, 0xff13, "Pause"},
    {Qt::Key_Escape, 0xff1b, "Escape"},
    {Qt::Key_Home, 0xff50, "Home"},
    {Qt::Key_Left, 0xff51, "Left"},
    {Qt::Key_Up, 0xff52, "Up"},
    {Qt::Key_Right, 0xff53, "Right"},
    {Qt::Key_Down, 0xff54, "Down"},
    {Qt::Key_PageUp, 0xff55, "Page_Up"},
    {Qt::Key_PageDown, 0xff56, "Page_Down"},
    {Qt::Key_End, 0xff57, "End"},
    {Qt::Key_Print, 0xff61, "Print"},
    {Qt::Key_Insert, 0xff63, "Insert"},
    {Qt::Key_Menu, 0xff67, "Menu"},
    {Qt::Key_Delete, 0xffff, "Delete"},
    // Other names the same keys go by in accelerators written by hand.
    {Qt::Key_PageUp, 0xff55, "Prior"},
    {Qt::Key_PageDown, 0xff56, "Next"},
}};

constexpr int FunctionKeys = 35;

bool isLetter(int key)
{
    return key >= Qt::Key_A && key <= Qt::Key_Z;
}

bool isDigit(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

bool isFunctionKey(int key)
{
    return key >= Qt::Key_F1 && key < Qt::Key_F1 + FunctionKeys;
}

const NamedKey *namedKey(int key)
{
    for (const NamedKey &named : NamedKeys) {
        if (named.key == key)
            return &named;
    }
    return nullptr;
}

// True for just those keys that keyName() and keysym() can translate, so a shortcut accepted by
// fromText() can be written in every form.
bool bindable(int key)
{
    return isLetter(key) || isDigit(key) || isFunctionKey(key) || namedKey(key);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("GlobalShortcut", text);
}

// Callers return the result directly, so one line both sets the reason and gives the empty
// shortcut. problem may be null, as HeldShortcut passes it.
GlobalShortcut refuse(QString *problem, const QString &why)
{
    if (problem)
        *problem = why;
    return {};
}

} // namespace

// The checks go from the text as a whole to the single key, so the later ones can rely on there
// being exactly one. At the end every key but F1 to F35 needs Ctrl, Alt or Meta: F5 passes alone,
// while Shift+A and Home are refused.
GlobalShortcut GlobalShortcut::fromText(const QString &text, QString *problem)
{
    const QString given = text.trimmed();
    if (given.isEmpty())
        return refuse(problem, tr("no key given"));
    if (given.size() > MaxText)
        return refuse(problem, tr("the text is too long to be one key with modifiers"));
    const QKeySequence sequence = QKeySequence::fromString(given, QKeySequence::PortableText);
    // Qt reads "Ctrl+K, Ctrl+C" as a sequence of two; going by the first key alone would silently
    // drop the second.
    if (sequence.count() > 1)
        return refuse(problem, tr("'%1' is several keys pressed in turn; a shortcut is one key "
                                  "with modifiers")
                                   .arg(given));
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return refuse(problem, tr("'%1' names no key").arg(given));
    const int key = sequence[0].key();
    Qt::KeyboardModifiers modifiers = sequence[0].keyboardModifiers();
    // These would fail bindable() below as well; caught here they get a more exact reason.
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_AltGr:
        return refuse(problem,
                      tr("'%1' is a modifier alone; add the key to press with it").arg(given));
    case Qt::Key_NumLock:
    case Qt::Key_CapsLock:
    case Qt::Key_ScrollLock:
        return refuse(problem, tr("NumLock, CapsLock and ScrollLock cannot be part of a "
                                  "shortcut"));
    default:
        break;
    }
    if (modifiers & Qt::KeypadModifier)
        return refuse(problem, tr("the keys of the number pad change with NumLock; choose "
                                  "another key"));
    if (modifiers & Qt::GroupSwitchModifier)
        return refuse(problem, tr("AltGr cannot be part of a shortcut"));
    if (!bindable(key))
        return refuse(problem, tr("desktops cannot bind the key '%1'")
                                   .arg(QKeySequence(key).toString(QKeySequence::PortableText)));
    // A letter or space without Ctrl, Alt or Super would be taken away from typing; a
    // function key alone is a common shortcut.
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        !isFunctionKey(key))
        return refuse(problem,
                      tr("'%1' would be taken from typing; add Ctrl, Alt or Meta").arg(given));
    // Clears a reason left from an earlier call, so that an empty text means success.
    if (problem)
        problem->clear();
    return GlobalShortcut(key, modifiers);
}

// Takes one modifier after another off the front and reads what is left as the key:
// "<Primary><Shift>F5" adds Ctrl, then Shift, and leaves "F5", which becomes Key_F1 + 5 - 1. The
// rule of fromText() about bare keys does not apply here, so "p" alone gives a shortcut.
GlobalShortcut GlobalShortcut::fromAccelerator(const QString &accelerator)
{
    static const QRegularExpression modifier(QStringLiteral("^<([A-Za-z0-9]+)>"));
    QString rest = accelerator.trimmed();
    Qt::KeyboardModifiers modifiers;
    for (QRegularExpressionMatch match = modifier.match(rest); match.hasMatch();
         match = modifier.match(rest)) {
        // An unknown name gives up on the whole accelerator, as leaving it out would yield a
        // different shortcut; mod2 and lock pass without adding anything.
        const QString name = match.captured(1).toLower();
        if (name == u"control" || name == u"ctrl" || name == u"primary" || name == u"ctl")
            modifiers |= Qt::ControlModifier;
        else if (name == u"shift" || name == u"shft")
            modifiers |= Qt::ShiftModifier;
        else if (name == u"alt" || name == u"mod1")
            modifiers |= Qt::AltModifier;
        else if (name == u"super" || name == u"mod4" || name == u"meta" || name == u"hyper")
            modifiers |= Qt::MetaModifier;
        else if (name != u"mod2" && name != u"lock")
            return {};
        rest = rest.mid(match.capturedLength());
    }
    // Zero means that nothing matched. F0, F05 and F36 are no function keys here; they fall
    // through to the table and find nothing there.
    int key = 0;
    if (rest.size() == 1 && rest[0].isLetter() && rest[0].toLatin1())
        key = Qt::Key_A + (rest[0].toLower().toLatin1() - 'a');
    else if (rest.size() == 1 && rest[0].isDigit())
        key = Qt::Key_0 + (rest[0].toLatin1() - '0');
    else if (rest.size() >= 2 && rest.size() <= 3 && rest[0].toUpper() == u'F' && rest[1] != u'0' &&
             rest.mid(1).toInt() >= 1 && rest.mid(1).toInt() <= FunctionKeys)
        key = Qt::Key_F1 + rest.mid(1).toInt() - 1;
    else {
        for (const NamedKey &named : NamedKeys) {
            if (rest.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
                key = named.key;
        }
    }
    if (key == 0)
        return {};
    return GlobalShortcut(key, modifiers);
}

// Qt puts the modifiers in its own order and the letter in upper case: Alt+Ctrl+p read by
// fromText() comes back as Ctrl+Alt+P.
QString GlobalShortcut::text() const
{
    if (isEmpty())
        return {};
    return QKeySequence(QKeyCombination(m_modifiers, Qt::Key(m_key)))
        .toString(QKeySequence::PortableText);
}

// Letters come out in lower case, the name of the key without Shift: Key_P is 15 past Key_A and
// gives p. An empty shortcut has key 0, which matches no branch and gives the empty text.
QString GlobalShortcut::keyName() const
{
    if (isLetter(m_key))
        return QString(QChar(u'a' + (m_key - Qt::Key_A)));
    if (isDigit(m_key))
        return QString(QChar(u'0' + (m_key - Qt::Key_0)));
    if (isFunctionKey(m_key))
        return QStringLiteral("F%1").arg(m_key - Qt::Key_F1 + 1);
    if (const NamedKey *named = namedKey(m_key))
        return QLatin1String(named->name);
    return {};
}

QString GlobalShortcut::gnomeText() const
{
    if (isEmpty())
        return {};
    QString text;
    if (m_modifiers & Qt::ShiftModifier)
        text += QStringLiteral("<Shift>");
    if (m_modifiers & Qt::ControlModifier)
        text += QStringLiteral("<Control>");
    if (m_modifiers & Qt::AltModifier)
        text += QStringLiteral("<Alt>");
    if (m_modifiers & Qt::MetaModifier)
        text += QStringLiteral("<Super>");
    return text + keyName();
}

// Differs from gnomeText() only in Primary for Ctrl; fromAccelerator() reads both names as Ctrl.
QString GlobalShortcut::xfceText() const
{
    if (isEmpty())
        return {};
    QString text;
    if (m_modifiers & Qt::ShiftModifier)
        text += QStringLiteral("<Shift>");
    if (m_modifiers & Qt::ControlModifier)
        text += QStringLiteral("<Primary>");
    if (m_modifiers & Qt::AltModifier)
        text += QStringLiteral("<Alt>");
    if (m_modifiers & Qt::MetaModifier)
        text += QStringLiteral("<Super>");
    return text + keyName();
}

// Mod1 and Mod4 stand for Alt and Super here, the same choice that x11Modifiers() makes with bits
// 3 and 6.
QString GlobalShortcut::swayText() const
{
    if (isEmpty())
        return {};
    QString text;
    if (m_modifiers & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    if (m_modifiers & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (m_modifiers & Qt::AltModifier)
        text += QStringLiteral("Mod1+");
    if (m_modifiers & Qt::MetaModifier)
        text += QStringLiteral("Mod4+");
    return text + keyName();
}

QString GlobalShortcut::hyprlandText() const
{
    if (isEmpty())
        return {};
    // A list, since join() puts spaces only between the modifiers. With none the text starts at
    // the comma: F5 alone gives ", F5".
    QStringList modifiers;
    if (m_modifiers & Qt::ShiftModifier)
        modifiers << QStringLiteral("SHIFT");
    if (m_modifiers & Qt::ControlModifier)
        modifiers << QStringLiteral("CTRL");
    if (m_modifiers & Qt::AltModifier)
        modifiers << QStringLiteral("ALT");
    if (m_modifiers & Qt::MetaModifier)
        modifiers << QStringLiteral("SUPER");
    const QString key = isLetter(m_key) ? keyName().toUpper() : keyName();
    return modifiers.join(u' ') + QStringLiteral(", ") + key;
}

QString GlobalShortcut::portalText() const
{
    if (isEmpty())
        return {};
    QString text;
    if (m_modifiers & Qt::ShiftModifier)
        text += QStringLiteral("SHIFT+");
    if (m_modifiers & Qt::ControlModifier)
        text += QStringLiteral("CTRL+");
    if (m_modifiers & Qt::AltModifier)
        text += QStringLiteral("ALT+");
    if (m_modifiers & Qt::MetaModifier)
        text += QStringLiteral("LOGO+");
    return text + keyName();
}

// Ctrl+Alt+P is 0x04000000 | 0x08000000 | 0x50, that is 0x0c000050. The modifiers lie in bits
// above the key codes, so the two do not overlap.
int GlobalShortcut::kdeKey() const
{
    if (isEmpty())
        return 0;
    return m_key | int(m_modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                      Qt::MetaModifier));
}

// Gives the keysym of the key without Shift, so P gives 0x70, the code of p. Function keys run on
// from 0xffbe: F5 is 0xffbe + 4 = 0xffc2. An empty shortcut gives 0.
quint32 GlobalShortcut::keysym() const
{
    if (isLetter(m_key))
        return 'a' + quint32(m_key - Qt::Key_A);
    if (isDigit(m_key))
        return '0' + quint32(m_key - Qt::Key_0);
    if (isFunctionKey(m_key))
        return 0xffbe + quint32(m_key - Qt::Key_F1);
    if (const NamedKey *named = namedKey(m_key))
        return named->keysym;
    return 0;
}

// The bits are those of the X protocol: Ctrl+Alt gives 4 + 8 = 12. The lock bits are never set, so
// a grab that is to work with NumLock or CapsLock on has to add them itself.
quint16 GlobalShortcut::x11Modifiers() const
{
    quint16 mask = 0;
    if (m_modifiers & Qt::ShiftModifier)
        mask |= 1 << 0;
    if (m_modifiers & Qt::ControlModifier)
        mask |= 1 << 2;
    if (m_modifiers & Qt::AltModifier)
        mask |= 1 << 3;
    if (m_modifiers & Qt::MetaModifier)
        mask |= 1 << 6;
    return mask;
}
