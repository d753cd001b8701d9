/*
 * Runs late-bound calls so that an exception turns into an empty result. Get, Set and Exec choose
 * the invoke kind, pack their arguments and go through Guarded; TryExec has its own try block
 * because it must tell a normal return from a failure.
 */
#include "foundation/Kxvariant.h"

namespace praxel {

TKxVariant TKxVariant::Guarded(const QString& name, InvokeKind kind, const AutomationArgs& args) const
{
    TKxVariant result;
    try {
        // The conversion to an object is inside the try too, so its exceptions are swallowed like
        // those of the call.
        AutomationValue temporary = value_.ToObject()->Invoke(name, kind, args);
        result.value_ = temporary;
    } catch (...) {
        // A guarded call never reports: the failure shows only as the empty result.
    }
    return result;
}

TKxVariant TKxVariant::Get(const QString& name) const
{
    return Guarded(name, InvokeKind::Get, {});
}

TKxVariant TKxVariant::Get(const QString& name, int32_t index) const
{
    return Guarded(name, InvokeKind::Get, {AutomationValue(index)});
}

void TKxVariant::Set(const QString& name, const AutomationValue& value) const
{
    // The result is dropped, so a caller cannot tell that a put failed.
    Guarded(name, InvokeKind::Put, {value});
}

TKxVariant TKxVariant::Exec(const QString& name) const
{
    return Guarded(name, InvokeKind::Method, {});
}

TKxVariant TKxVariant::Exec(const QString& name, const AutomationValue& argument) const
{
    return Guarded(name, InvokeKind::Method, {argument});
}

TKxVariant TKxVariant::Exec(const char* name, int32_t first, int32_t second) const
{
    return Guarded(QString::fromUtf8(name), InvokeKind::Method, {AutomationValue(first), AutomationValue(second)});
}

bool TKxVariant::TryExec(const QString& name) const
{
    try {
        value_.ToObject()->Invoke(name, InvokeKind::Method, {});
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace praxel
