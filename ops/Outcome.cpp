/*
 * Builds the outcomes of commands and words them for the user. An exchange's result is stored
 * whole and put into words only when Reason is called, while other causes bring their text along.
 */
#include "ops/Outcome.h"

namespace kvw {

Outcome Outcome::Of(const ExchangeResult& exchange, std::string where)
{
    // A pass drops `where`, as there is nothing to locate.
    if (exchange.ok())
        return Passed();
    return { .verdict = exchange.cancelled() ? Verdict::Cancel : Verdict::Fail,
        .cause = Cause::Exchange,
        .exchange = exchange,
        .where = std::move(where) };
}

Outcome Outcome::Failed(Cause cause, std::string text, std::string where)
{
    return { .verdict = Verdict::Fail, .cause = cause, .text = std::move(text), .where = std::move(where) };
}

Outcome Outcome::Cancelled(Cause cause, std::string text)
{
    return { .verdict = Verdict::Cancel, .cause = cause, .text = std::move(text) };
}

std::string Reason(const Outcome& outcome)
{
    if (outcome.passed())
        return "";
    std::string words = outcome.cause == Cause::Exchange ? Reason(outcome.exchange) : outcome.text;
    // The place follows the words after a space, as in "cancelled in the second read".
    return outcome.where.empty() ? words : words + " " + outcome.where;
}

const char* VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return "PASS";
    case Verdict::Fail:
        return "FAIL";
    case Verdict::Cancel:
        return "CANCEL";
    }
    return "";
}

} // namespace kvw
