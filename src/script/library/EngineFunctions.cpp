// Functions about the engine and the user: RGB, ScriptEngine*, Get/SetLocale, and MsgBox/InputBox, which go to
// the host's dialog handlers (a window in the program, a recorded answer in tests).

#include "script/library/Args.h"
#include "script/library/Modules.h"

namespace tv::script::lib {

namespace {

// Components above 255 count as 255; negative ones are error 5.
Variant rgb(Context&, Args a)
{
    int32_t value = 0;
    for (size_t i = 0; i < 3; ++i) {
        const int32_t c = a[i].toLong();
        if (c < 0)
            raise(5);
        value |= std::min(c, 255) << (8 * i);
    }
    return Variant::fromLong(value);
}

Variant scriptEngine(Context&, Args) { return Variant(QStringLiteral("VBScript")); }
Variant majorVersion(Context&, Args) { return Variant::fromLong(5); }
Variant minorVersion(Context&, Args) { return Variant::fromLong(8); }
Variant buildVersion(Context&, Args) { return Variant::fromLong(16384); }

QString textArg(Args a, size_t i)
{
    return missing(a, i) || a[i].isNull() ? QString() : a[i].toString();
}

Variant msgBox(Context& cx, Args a)
{
    const QString prompt = a[0].toString();
    const int32_t buttons = intArg(a, 1, 0);
    const QString title = missing(a, 2) ? QStringLiteral("VBScript") : textArg(a, 2);
    return Variant::fromInteger(int16_t(cx.messageBox(prompt, buttons, title)));
}

Variant inputBox(Context& cx, Args a)
{
    const std::optional<QString> answer = cx.inputBox(a[0].toString(), textArg(a, 1), textArg(a, 2));
    return Variant(answer.value_or(QString()));
}

// SetLocale/GetLocale: the engine formats and parses US-English whatever is set, but scripts that
// switch the locale (and restore it) must run and read back what they set.
struct LocaleState {
    int32_t lcid = 1033;
};

struct LocaleName {
    const char* name;
    int32_t lcid;
};
constexpr LocaleName kLocales[] = {
    {"en-us", 1033}, {"en-gb", 2057}, {"en-ca", 4105}, {"en-au", 3081}, {"de-de", 1031}, {"de-at", 3079},
    {"de-ch", 2055}, {"fr-fr", 1036}, {"fr-ca", 3084}, {"fr-ch", 4108}, {"it-it", 1040}, {"es-es", 3082},
    {"es-mx", 2058}, {"nl-nl", 1043}, {"pt-br", 1046}, {"pt-pt", 2070}, {"sv-se", 1053}, {"da-dk", 1030},
    {"nb-no", 1044}, {"fi-fi", 1035}, {"pl-pl", 1045}, {"cs-cz", 1029}, {"hu-hu", 1038}, {"ru-ru", 1049},
    {"ja-jp", 1041}, {"zh-cn", 2052}, {"zh-tw", 1028}, {"ko-kr", 1042}, {"tr-tr", 1055}, {"el-gr", 1032},
};

Variant getLocale(Context& cx, Args) { return Variant::fromLong(cx.state<LocaleState>().lcid); }

// Returns the previous locale id; 0 (or nothing) means the system's, which is US English here.
Variant setLocale(Context& cx, Args a)
{
    LocaleState& state = cx.state<LocaleState>();
    const int32_t previous = state.lcid;
    int32_t lcid = 1033;
    if (!missing(a, 0)) {
        const Variant v = a[0].dereferenced();
        if (v.isString() && !v.rawString().isEmpty()) {
            lcid = 0;
            for (const LocaleName& l : kLocales)
                if (v.rawString().compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0)
                    lcid = l.lcid;
            if (!lcid)
                raise(5);
        } else if (!v.isString()) {
            lcid = v.toLong();
            if (lcid < 0 || lcid > 0xFFFF)
                raise(5);
            if (lcid == 0)
                lcid = 1033;
        }
    }
    state.lcid = lcid;
    return Variant::fromLong(previous);
}

constexpr Builtin kFunctions[] = {
    {"GetLocale", 0, 0, getLocale},
    {"SetLocale", 0, 1, setLocale},
    {"RGB", 3, 3, rgb},
    {"ScriptEngine", 0, 0, scriptEngine},
    {"ScriptEngineMajorVersion", 0, 0, majorVersion},
    {"ScriptEngineMinorVersion", 0, 0, minorVersion},
    {"ScriptEngineBuildVersion", 0, 0, buildVersion},
    {"MsgBox", 1, 5, msgBox},
    {"InputBox", 1, 7, inputBox},
};

} // namespace

void registerEngineFunctions(Library& library)
{
    library.addFunctions(kFunctions);
}

} // namespace tv::script::lib
