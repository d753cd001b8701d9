/*
 * Converts a value that may be empty, a number, a boolean, text or an object into the type a
 * caller asks for, and passes member access on to the object held. Conversions of an object first
 * fetch its default member and then convert that result by the same rules, so they can run the
 * object's own code. Get, Put and Call all end in Invoke and differ in the kind they pass; the
 * helpers at the end serve the receiving side with name matching, argument access and uniform
 * errors. Failures are raised as AutomationError rather than returned.
 */
#include "foundation/Kxautomation.h"

#include <cmath>
#include <limits>

namespace praxel {

namespace {

// True as a number has all bits set, so the bitwise complement in Not turns it into 0 and 0 back
// into it.
constexpr int32_t kAutomationTrue = -1;

// The returned shared pointer keeps the object alive for the whole Invoke, even if the call drops
// the value that held it.
std::shared_ptr<AutomationObject> RequireObject(const AutomationValue& value)
{
    if (!value.IsObject())
        throw AutomationError(QStringLiteral("The value holds no automation object."));
    std::shared_ptr<AutomationObject> object = value.ToObject();
    if (!object)
        throw AutomationError(QStringLiteral("The automation object is gone."));
    return object;
}

// An empty name with Get stands for the default member. The result may be an object again, in
// which case the calling conversion repeats the step on it.
AutomationValue DefaultMember(const std::shared_ptr<AutomationObject>& object)
{
    if (!object)
        throw AutomationError(QStringLiteral("The automation object is gone."));
    return object->Invoke(QString(), InvokeKind::Get, {});
}

int32_t DoubleToInt(double value)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is tested after
    // rounding, so 2147483647.4 still fits while 2147483647.5 does not. The test must come before
    // the cast, which is undefined for NaN, infinities and numbers out of range.
    const double rounded = std::nearbyint(value);  // to nearest, ties to even
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<int32_t>::min() ||
        rounded > std::numeric_limits<int32_t>::max())
        throw AutomationError(QStringLiteral("The number %1 does not fit in an integer.").arg(value));
    return static_cast<int32_t>(rounded);
}

double TextToDouble(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw AutomationError(QStringLiteral("The text \"%1\" is not a number.").arg(text));
    return value;
}

bool TextToBool(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Text other than the two words must be a number: "0.0" is false, "-3" is true and "yes"
    // throws.
    return TextToDouble(trimmed) != 0.0;
}

const char* KindName(InvokeKind kind)
{
    switch (kind) {
    case InvokeKind::Get:
        return "read";
    case InvokeKind::Put:
        return "set";
    case InvokeKind::Method:
        return "called";
    }
    return "used";
}

}  // namespace

// The message is kept twice: as UTF-8 for what() and as the original QString.
AutomationError::AutomationError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

AutomationValue::AutomationValue(std::shared_ptr<AutomationObject> object)
{
    // A null pointer is not stored, so the value does not become an object that would fail on
    // first use.
    if (object)
        data_ = std::move(object);
}

int32_t AutomationValue::ToInt() const
{
    switch (kind()) {
    case Kind::Empty:
        return 0;
    case Kind::Integer:
        return std::get<int32_t>(data_);
    case Kind::Boolean:
        return std::get<bool>(data_) ? kAutomationTrue : 0;
    case Kind::Double:
        return DoubleToInt(std::get<double>(data_));
    case Kind::Text:
        // Text goes through double, so "2.5" is accepted and gives 2, rounded like a Double.
        return DoubleToInt(TextToDouble(std::get<QString>(data_)));
    case Kind::Object:
        return DefaultMember(std::get<std::shared_ptr<AutomationObject>>(data_)).ToInt();
    }
    return 0;
}

bool AutomationValue::ToBool() const
{
    switch (kind()) {
    case Kind::Empty:
        return false;
    case Kind::Integer:
        return std::get<int32_t>(data_) != 0;
    case Kind::Boolean:
        return std::get<bool>(data_);
    case Kind::Double:
        // Compared without rounding, so 0.4 is true although ToInt gives 0 for it.
        return std::get<double>(data_) != 0.0;
    case Kind::Text:
        return TextToBool(std::get<QString>(data_));
    case Kind::Object:
        return DefaultMember(std::get<std::shared_ptr<AutomationObject>>(data_)).ToBool();
    }
    return false;
}

double AutomationValue::ToDouble() const
{
    switch (kind()) {
    case Kind::Empty:
        return 0.0;
    case Kind::Integer:
        return std::get<int32_t>(data_);
    case Kind::Boolean:
        return std::get<bool>(data_) ? kAutomationTrue : 0;
    case Kind::Double:
        return std::get<double>(data_);
    case Kind::Text:
        return TextToDouble(std::get<QString>(data_));
    case Kind::Object:
        return DefaultMember(std::get<std::shared_ptr<AutomationObject>>(data_)).ToDouble();
    }
    return 0.0;
}

QString AutomationValue::ToText() const
{
    switch (kind()) {
    case Kind::Empty:
        return QString();
    case Kind::Integer:
        return QString::number(std::get<int32_t>(data_));
    case Kind::Boolean:
        return std::get<bool>(data_) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Double:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads "0.3". The text may
        // therefore not convert back to the identical double.
        return QString::number(std::get<double>(data_), 'g', 15);
    case Kind::Text:
        return std::get<QString>(data_);
    case Kind::Object:
        return DefaultMember(std::get<std::shared_ptr<AutomationObject>>(data_)).ToText();
    }
    return QString();
}

std::shared_ptr<AutomationObject> AutomationValue::ToObject() const
{
    if (!IsObject())
        throw AutomationError(QStringLiteral("The value holds no automation object."));
    return std::get<std::shared_ptr<AutomationObject>>(data_);
}

// Logical for booleans and bitwise for numbers, so the result of a nonzero number can be nonzero
// again: 5 gives -6.
AutomationValue AutomationValue::Not() const
{
    switch (kind()) {
    case Kind::Boolean:
        return AutomationValue(!std::get<bool>(data_));
    case Kind::Text: {
        // The words true and false are negated as booleans; other text must be numeric and is
        // complemented, so "0" gives -1.
        const QString trimmed = std::get<QString>(data_).trimmed();
        if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return AutomationValue(!TextToBool(trimmed));
        return AutomationValue(static_cast<int32_t>(~ToInt()));
    }
    case Kind::Object:
        return DefaultMember(std::get<std::shared_ptr<AutomationObject>>(data_)).Not();
    default:
        // An empty value counts as 0 and gives -1; a Double is rounded first, so 2.5 becomes 2 and
        // then -3.
        return AutomationValue(static_cast<int32_t>(~ToInt()));
    }
}

AutomationValue AutomationValue::Get(const QString& name, const AutomationArgs& args) const
{
    return RequireObject(*this)->Invoke(name, InvokeKind::Get, args);
}

void AutomationValue::Put(const QString& name, const AutomationValue& value) const
{
    // The value travels as the sole argument, where PutValue finds it; whatever Invoke returns is
    // dropped.
    RequireObject(*this)->Invoke(name, InvokeKind::Put, AutomationArgs{value});
}

AutomationValue AutomationValue::Call(const QString& name, const AutomationArgs& args) const
{
    return RequireObject(*this)->Invoke(name, InvokeKind::Method, args);
}

namespace automation_detail {

bool SameName(const QString& name, const char* memberName)
{
    return name.compare(QLatin1String(memberName), Qt::CaseInsensitive) == 0;
}

void RaiseUnknown(const QString& name)
{
    throw AutomationError(QStringLiteral("Unknown member \"%1\".").arg(name));
}

void RaiseUnsupported(const QString& name, InvokeKind kind)
{
    throw AutomationError(QStringLiteral("The member \"%1\" cannot be %2 this way.").arg(name, QLatin1String(KindName(kind))));
}

void RaiseFailed(const QString& name, const char* what)
{
    // The text is decoded as UTF-8, the encoding AutomationError uses for what(), so nested
    // messages stay readable.
    throw AutomationError(QStringLiteral("\"%1\" failed: %2").arg(name, QString::fromUtf8(what)));
}

}  // namespace automation_detail

// The index counts from 0 but the message from 1, so a missing index 0 reads "Argument 1 is
// missing." The reference points into args and is valid no longer than that list.
const AutomationValue& RequireArg(const AutomationArgs& args, size_t index)
{
    if (index >= args.size())
        throw AutomationError(QStringLiteral("Argument %1 is missing.").arg(index + 1));
    return args[index];
}

const AutomationValue& PutValue(const AutomationArgs& args)
{
    if (args.empty())
        throw AutomationError(QStringLiteral("A property put needs a value."));
    // The new value is the last argument, which leaves room for index arguments before it.
    return args.back();
}

}  // namespace praxel
