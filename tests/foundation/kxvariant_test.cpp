// Guarded and plain late-bound calls over the dispatch interface.

#include "foundation/Kxvariant.h"

#include <gtest/gtest.h>

using namespace praxel;

namespace {

// A small automation object: a value to read and write, a method with two arguments,
// an indexed item, a nested object and a member that always fails.
class FakeObject : public AutomationObject {
public:
    int32_t value = 7;
    AutomationArgs lastArgs;

    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override
    {
        static const AutomationMember<FakeObject> members[] = {
            {"Value", [](FakeObject& self, const AutomationArgs&) { return AutomationValue(self.value); },
             [](FakeObject& self, const AutomationArgs& args) { self.value = PutValue(args).ToInt(); }},
            {"Range",
             [](FakeObject& self, const AutomationArgs& args) {
                 self.lastArgs = args;
                 return AutomationValue(RequireArg(args, 0).ToInt() * 100 + RequireArg(args, 1).ToInt());
             },
             nullptr},
            {"Item", [](FakeObject&, const AutomationArgs& args) { return AutomationValue(RequireArg(args, 0).ToInt() * 2); },
             nullptr},
            {"Child", [](FakeObject&, const AutomationArgs&) { return AutomationValue(std::make_shared<FakeObject>()); },
             nullptr},
            {"Fail", [](FakeObject&, const AutomationArgs&) -> AutomationValue { throw std::runtime_error("broken"); },
             [](FakeObject&, const AutomationArgs&) { throw std::runtime_error("broken"); }},
            {"Saved", [](FakeObject&, const AutomationArgs&) { return AutomationValue(false); }, nullptr},
            {"", [](FakeObject&, const AutomationArgs&) { return AutomationValue(QStringLiteral("default text")); },
             nullptr},
        };
        return DispatchMember(*this, members, name, kind, args);
    }
};

}  // namespace

TEST(KxVariantTest, EmptyValueConvertsToZeroFalseAndEmptyText)
{
    const TKxVariant empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.ToInt(), 0);
    EXPECT_FALSE(empty.ToBool());
    EXPECT_EQ(empty.ToDouble(), 0.0);
    EXPECT_EQ(empty.ToText(), QString());
    // The NOT of empty is the integer -1, which reads as true.
    const TKxVariant negated = !empty;
    EXPECT_EQ(negated.Value().kind(), AutomationValue::Kind::Integer);
    EXPECT_EQ(negated.ToInt(), -1);
    EXPECT_TRUE(negated.ToBool());
    // Booleans travel as automation booleans: true reads as the integer -1.
    EXPECT_EQ(AutomationValue(true).ToInt(), -1);
    EXPECT_FALSE((!TKxVariant(AutomationValue(true))).ToBool());
}

TEST(KxVariantTest, GuardedCallsSwallowEveryFailure)
{
    auto object = std::make_shared<FakeObject>();
    const TKxVariant target{AutomationValue(object)};
    const TKxVariant empty;

    // Failures of every kind give the empty value, and chains on it stay empty.
    EXPECT_TRUE(empty.Get("Value").IsEmpty());
    EXPECT_TRUE(empty.Get("Value").Get("Value").Exec("Range", 1, 2).IsEmpty());
    EXPECT_TRUE(target.Get("NoSuchMember").IsEmpty());
    EXPECT_TRUE(target.Exec("Fail").IsEmpty());
    EXPECT_TRUE(target.Exec("Range").IsEmpty());  // missing arguments
    EXPECT_EQ(target.Get("NoSuchMember").ToInt(), 0);
    EXPECT_TRUE((!target.Get("NoSuchMember")).ToBool());

    // Set on an empty target or an unknown member has no effect.
    empty.Set("Value", AutomationValue(1));
    target.Set("NoSuchMember", AutomationValue(1));
    target.Set("Fail", AutomationValue(1));
    target.Set("Value", AutomationValue(QStringLiteral("not a number")));
    EXPECT_EQ(object->value, 7);

    EXPECT_FALSE(target.TryExec("NoSuchMember"));
    EXPECT_FALSE(target.TryExec("Fail"));
    EXPECT_FALSE(empty.TryExec("Value"));
    EXPECT_TRUE(target.TryExec("Value"));  // succeeds although it returns a value
}

TEST(KxVariantTest, GuardedCallsPassArgumentsInOrderAndIgnoreCase)
{
    auto object = std::make_shared<FakeObject>();
    const TKxVariant target{AutomationValue(object)};

    EXPECT_EQ(target.Exec("Range", 10, 20).ToInt(), 1020);
    ASSERT_EQ(object->lastArgs.size(), 2u);
    EXPECT_EQ(object->lastArgs[0].kind(), AutomationValue::Kind::Integer);
    EXPECT_EQ(target.Get("item", 4).ToInt(), 8);
    EXPECT_EQ(target.Exec("ITEM", AutomationValue(5)).ToInt(), 10);
    target.Set("vAlUe", AutomationValue(42));
    EXPECT_EQ(target.Get("VALUE").ToInt(), 42);
    EXPECT_EQ(target.Get("Child").Get("Value").ToInt(), 7);
    EXPECT_TRUE((!target.Get("Saved")).ToBool());
    // An object read as text gives its default member.
    EXPECT_EQ(target.Get("Child").ToText(), QStringLiteral("default text"));
}

TEST(KxVariantTest, PlainCallsRaise)
{
    const AutomationValue object(std::make_shared<FakeObject>());
    const AutomationValue empty;
    EXPECT_THROW(object.Get("NoSuchMember"), AutomationError);
    EXPECT_THROW(object.Call("Fail"), AutomationError);
    EXPECT_THROW(object.Put("Fail", AutomationValue(1)), AutomationError);
    EXPECT_THROW(object.Put("Range", AutomationValue(1)), AutomationError);  // a method cannot be set
    EXPECT_THROW(empty.Get("Value"), AutomationError);
    EXPECT_THROW(AutomationValue(3).Call("Value"), AutomationError);
    EXPECT_EQ(object.CallWith("Range", 3, 4).ToInt(), 304);

    const struct {
        AutomationValue value;
        const char* what;
    } unconvertible[] = {{AutomationValue(QStringLiteral("abc")), "text"}, {AutomationValue(1e12), "huge double"}};
    for (const auto& item : unconvertible)
        EXPECT_THROW(item.value.ToInt(), AutomationError) << item.what;
}
