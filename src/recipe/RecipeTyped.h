#pragma once
// How a command's parameter record becomes a TRecipeCommand: one TField per field, each reading
// and writing its part of the record through an accessor, so one description serves parsing,
// writing and running. The table in RecipeCommands.cpp is made of these.
#include "RecipeCodec.h"

#include <array>
#include <type_traits>

namespace qv {

template <class P> struct TField {
    TFieldRule Rule;
    std::function<TFieldValue(const P&)> Get;
    std::function<void(P&, const TFieldValue&)> Set;
};

template <class P> class TTypedCommand final : public TRecipeCommand {
public:
    using TRun = std::function<bool(const P&, TFImage&, const TProgress&, TRunContext&)>;
    using TCheck = std::function<std::string(const P&)>;
    using TNeed = std::function<std::size_t(const P&, const TImageFacts&)>;
    // The record the command's dialog starts with on an image of these facts; unset: the
    // record's own defaults, which the dialog starts with too.
    using TDefaults = std::function<P(const TImageFacts&)>;

    TTypedCommand(std::string_view name, std::string_view action, std::vector<TField<P>> fields,
                  TRun run, TNeed need, TCheck check = {}, TDefaults defaults = {})
        : FFields(std::move(fields)), FRun(std::move(run)), FNeed(std::move(need)),
          FCheck(std::move(check)), FDefaults(std::move(defaults)) {
        Name = name;
        Action = action;
        for (const TField<P>& field : FFields) Fields.push_back(field.Rule);
    }

    // The record of the values on an image of these facts, fields left out at their defaults.
    // Every field goes through its values, so a record reads the same whether a field was given
    // or left out (an unused frame's name is dropped either way).
    P Record(const TFieldValues& values, const TImageFacts& facts) const {
        P params = DefaultRecord(facts);
        const TFieldValues full = Resolved(values, facts);
        for (std::size_t i = 0; i < FFields.size() && i < full.size(); ++i)
            FFields[i].Set(params, full[i]);
        return params;
    }
    TFieldValues Values(const P& params) const {
        TFieldValues values;
        for (const TField<P>& field : FFields) values.push_back(field.Get(params));
        return values;
    }
    P DefaultRecord(const TImageFacts& facts) const { return FDefaults ? FDefaults(facts) : P{}; }

    // A command that reads files besides the image: read gives its inputs once for a run, which
    // each image's run then finds in its context.
    using TReadInputs = std::function<std::shared_ptr<const TStepInputs>(const P&, std::string&)>;
    TTypedCommand(std::string_view name, std::string_view action, std::vector<TField<P>> fields,
                  TReadInputs read, TRun run, TNeed need, TCheck check)
        : TTypedCommand(name, action, std::move(fields), std::move(run), std::move(need),
                        std::move(check)) {
        FReadInputs = std::move(read);
    }

    TFieldValues Defaults(const TImageFacts& facts) const override {
        return Values(DefaultRecord(facts));
    }
    std::string Problem(const TFieldValues& values, const TImageFacts& facts) const override {
        return FCheck ? FCheck(Record(values, facts)) : std::string();
    }
    // The files are named by the line alone: no command that reads any has defaults that
    // depend on the image.
    std::shared_ptr<const TStepInputs> ReadInputs(const TFieldValues& values,
                                                  std::string& error) const override {
        return FReadInputs ? FReadInputs(Record(values, TImageFacts{}), error) : nullptr;
    }
    bool Run(const TFieldValues& values, TFImage& image, const TProgress& progress,
             TRunContext& context) const override {
        if (FReadInputs && !context.Inputs) {
            context.Error = "its files have not been read";
            return false;
        }
        const TImageFacts facts = FactsOf(image);
        context.Error = Problem(values, facts);
        return context.Error.empty() && FRun(Record(values, facts), image, progress, context);
    }
    std::size_t Need(const TFieldValues& values, const TImageFacts& facts) const override {
        return FNeed(Record(values, facts), facts);
    }

private:
    std::vector<TField<P>> FFields;
    TRun FRun;
    TNeed FNeed;
    TReadInputs FReadInputs;
    TCheck FCheck;
    TDefaults FDefaults;
};

// The kind a number field of type M is written as.
template <class M> constexpr TFieldKind NumberKind() {
    if constexpr (std::is_same_v<M, bool>) return TFieldKind::Flag;
    else if constexpr (std::is_integral_v<M>) return TFieldKind::Integer;
    else if constexpr (std::is_same_v<M, float>) return TFieldKind::Single;
    else return TFieldKind::Real;
}

// A number, reached through access(record) -> M&.
template <class P, class A> TField<P> Number(std::string_view key, double low, double high, A access) {
    using M = std::remove_reference_t<decltype(access(std::declval<P&>()))>;
    return {{key, NumberKind<M>(), low, high},
            [access](const P& p) { return TFieldValue{static_cast<double>(access(const_cast<P&>(p)))}; },
            [access](P& p, const TFieldValue& v) { access(p) = static_cast<M>(v[0]); }};
}
template <class P, class M> TField<P> Number(std::string_view key, M P::*member, double low,
                                             double high) {
    return Number<P>(key, low, high, [member](P& p) -> M& { return p.*member; });
}
template <class P> TField<P> Flag(std::string_view key, bool P::*member) {
    return Number<P>(key, 0, 1, [member](P& p) -> bool& { return p.*member; });
}

// A file to read, with the flag that says whether it is used: an empty name leaves it unused.
template <class P>
TField<P> Path(std::string_view key, bool P::*used, std::string P::*file) {
    TFieldRule rule;
    rule.Key = key;
    rule.Kind = TFieldKind::Path;
    return {rule,
            [used, file](const P& p) {
                TFieldValue value;
                if (p.*used) value.Text = p.*file;
                return value;
            },
            [used, file](P& p, const TFieldValue& v) {
                p.*used = !v.Text.empty();
                p.*file = v.Text;
            }};
}

// One of several named values, held as an enum or an index; names[i] is value i unless values
// are given (DDP's edge sizes 0, 3, 5, 7).
template <class P, class A>
TField<P> Choice(std::string_view key, std::vector<std::string_view> names, A access,
                 std::vector<int> values = {}) {
    using M = std::remove_reference_t<decltype(access(std::declval<P&>()))>;
    const auto valueOf = [values](int index) { return values.empty() ? index : values[index]; };
    const auto indexOf = [values](int value) {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i] == value) return static_cast<int>(i);
        return value;
    };
    return {{key, TFieldKind::Choice, 0, static_cast<double>(names.size() - 1), names},
            [access, indexOf](const P& p) {
                return TFieldValue{static_cast<double>(
                    indexOf(static_cast<int>(access(const_cast<P&>(p)))))};
            },
            [access, valueOf](P& p, const TFieldValue& v) {
                access(p) = static_cast<M>(valueOf(static_cast<int>(v[0])));
            }};
}
template <class P, class M>
TField<P> Choice(std::string_view key, M P::*member, std::vector<std::string_view> names,
                 std::vector<int> values = {}) {
    return Choice<P>(key, std::move(names), [member](P& p) -> M& { return p.*member; },
                     std::move(values));
}

// A fixed number of entries (kernel weights, wavelet weights).
template <class P, class T, std::size_t N>
TField<P> List(std::string_view key, std::array<T, N> P::*member, double low, double high) {
    TFieldRule rule{key, TFieldKind::List, low, high};
    rule.Count = static_cast<int>(N);
    rule.EntryKind = NumberKind<T>();
    return {rule,
            [member](const P& p) { return TFieldValue((p.*member).begin(), (p.*member).end()); },
            [member](P& p, const TFieldValue& v) {
                for (std::size_t i = 0; i < N && i < v.size(); ++i)
                    (p.*member)[i] = static_cast<T>(v[i]);
            }};
}

// The full recipe line of the window's command of that action for a record of its parameters;
// empty when the action has no recipe command of that record.
template <class P> std::string RecipeLineFor(std::string_view action, const P& params) {
    for (const auto& command : RecipeCommands())
        if (const auto* typed = dynamic_cast<const TTypedCommand<P>*>(command.get());
            typed && command->Action == action)
            return FormatRecipeLine({typed, typed->Values(params)});
    return {};
}

} // namespace qv
