/*
 * Turns a filter text into clauses in three stages: the text is cut into tokens, the parser
 * multiplies them out into an "or" of "and" lists, and each list is folded into one DivertClause.
 * A list that contradicts itself is left out, while one outside the accepted subset makes the
 * whole filter fail. Tokens are views into the caller's text, which must stay alive during the
 * parse; the finished filter holds only values of its own.
 */
#include "divert/DivertFilter.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>

namespace platform {

namespace {

// More clauses than this come only from a filter no builder of ours writes.
constexpr std::size_t MostClauses = 256;

// What value holds depends on the kind: an address in network order for the address kinds, a port
// in host order for the port kinds, and an unused zero for the plain words.
struct Atom {
    enum class Kind { Outbound, Loopback, Ip, Udp, Tcp, AddressIs, AddressIsNot, PortIs, PortAtLeast, PortAtMost };
    Kind kind = Kind::Ip;
    DivertClause::Side side = DivertClause::Side::Destination;
    DivertClause::Protocol protocol = DivertClause::Protocol::Udp; // ports only
    std::uint32_t value = 0;
};

using Conjunct = std::vector<Atom>;
using Disjunction = std::vector<Conjunct>;

// "(udp.DstPort >= 5000)" becomes "(", "udp.DstPort", ">=", "5000" and ")". Only spaces and
// parentheses end a word, so "udp.DstPort>=5000" stays one token and a tab becomes part of its
// word; the parser refuses both.
std::vector<std::string_view> tokensOf(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (c == '(' || c == ')') {
            tokens.push_back(text.substr(i, 1));
            ++i;
        } else {
            const std::size_t end = text.find_first_of(" ()", i);
            tokens.push_back(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            i = end == std::string_view::npos ? text.size() : end;
        }
    }
    return tokens;
}

std::optional<std::uint32_t> dottedAddress(std::string_view text)
{
    if (text.size() > INET_ADDRSTRLEN - 1)
        return std::nullopt;
    const std::string copy(text);
    in_addr address{};
    if (::inet_pton(AF_INET, copy.c_str(), &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

std::optional<std::uint32_t> decimalPort(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole token must be digits: "80x" stops before the end, "-1" fails because an unsigned
    // value takes no sign, and "70000" parses but is over the port range.
    if (error != std::errc() || end != text.data() + text.size() || value > 65535)
        return std::nullopt;
    return value;
}

// Recursive descent over the tokens, multiplying the "or" out as it goes.
class Parser {
public:
    explicit Parser(std::vector<std::string_view> tokens)
        : m_tokens(std::move(tokens))
    {
    }

    std::optional<Disjunction> parse()
    {
        std::optional<Disjunction> all = disjunction();
        // disjunction() stops at the first token it cannot use, so leftovers have to be checked
        // here. Otherwise "udp )" would be taken for "udp".
        if (!all || m_next != m_tokens.size())
            return std::nullopt;
        return all;
    }

private:
    std::optional<std::string_view> take()
    {
        if (m_next >= m_tokens.size())
            return std::nullopt;
        return m_tokens[m_next++];
    }

    bool peekIs(std::string_view token) const { return m_next < m_tokens.size() && m_tokens[m_next] == token; }

    // Each operand is a whole conjunction, which makes "and" bind tighter than "or": "a or b and
    // c" gives the lists {a} and {b, c}.
    std::optional<Disjunction> disjunction()
    {
        std::optional<Disjunction> all = conjunction();
        while (all && peekIs("or")) {
            ++m_next;
            std::optional<Disjunction> more = conjunction();
            if (!more || all->size() + more->size() > MostClauses)
                return std::nullopt;
            all->insert(all->end(), more->begin(), more->end());
        }
        return all;
    }

    // Every list on the left is paired with every list on the right: "(a or b) and (c or d)" gives
    // {a, c}, {a, d}, {b, c} and {b, d}.
    std::optional<Disjunction> conjunction()
    {
        std::optional<Disjunction> all = term();
        while (all && peekIs("and")) {
            ++m_next;
            std::optional<Disjunction> more = term();
            // Checked before the product is built, since each further "and" can multiply the
            // count. Both factors are already within MostClauses, so the multiplication itself
            // cannot overflow.
            if (!more || all->size() * more->size() > MostClauses)
                return std::nullopt;
            Disjunction product;
            for (const Conjunct& left : *all) {
                for (const Conjunct& right : *more) {
                    Conjunct both = left;
                    both.insert(both.end(), right.begin(), right.end());
                    product.push_back(std::move(both));
                }
            }
            all = std::move(product);
        }
        return all;
    }

    std::optional<Disjunction> term()
    {
        if (peekIs("(")) {
            ++m_next;
            std::optional<Disjunction> inner = disjunction();
            if (!inner || !peekIs(")"))
                return std::nullopt;
            ++m_next;
            return inner;
        }
        std::optional<Atom> single = atom();
        if (!single)
            return std::nullopt;
        return Disjunction{Conjunct{*single}};
    }

    std::optional<Atom> atom()
    {
        const std::optional<std::string_view> word = take();
        if (!word)
            return std::nullopt;
        using Kind = Atom::Kind;
        if (*word == "outbound")
            return Atom{Kind::Outbound};
        if (*word == "loopback")
            return Atom{Kind::Loopback};
        if (*word == "ip")
            return Atom{Kind::Ip};
        if (*word == "udp")
            return Atom{Kind::Udp};
        if (*word == "tcp")
            return Atom{Kind::Tcp};
        return comparison(*word);
    }

    std::optional<Atom> comparison(std::string_view field)
    {
        // Operator and value are consumed before the field name is known to be good. Nothing has
        // to be put back, because a failure here ends the whole parse.
        const std::optional<std::string_view> op = take();
        const std::optional<std::string_view> value = take();
        if (!op || !value)
            return std::nullopt;
        using Side = DivertClause::Side;
        if (field == "ip.SrcAddr" || field == "ip.DstAddr") {
            const std::optional<std::uint32_t> address = dottedAddress(*value);
            if (!address || (*op != "==" && *op != "!="))
                return std::nullopt;
            return Atom{*op == "==" ? Atom::Kind::AddressIs : Atom::Kind::AddressIsNot,
                field == "ip.SrcAddr" ? Side::Source : Side::Destination, DivertClause::Protocol::Udp, *address};
        }
        const bool udp = field.starts_with("udp.");
        if (!udp && !field.starts_with("tcp."))
            return std::nullopt;
        // Both accepted prefixes, "udp." and "tcp.", are four characters long.
        const std::string_view name = field.substr(4);
        if (name != "SrcPort" && name != "DstPort")
            return std::nullopt;
        const std::optional<std::uint32_t> port = decimalPort(*value);
        if (!port)
            return std::nullopt;
        Atom result{Atom::Kind::PortIs, name == "SrcPort" ? Side::Source : Side::Destination,
            udp ? DivertClause::Protocol::Udp : DivertClause::Protocol::Tcp, *port};
        if (*op == ">=")
            result.kind = Atom::Kind::PortAtLeast;
        else if (*op == "<=")
            result.kind = Atom::Kind::PortAtMost;
        else if (*op != "==")
            return std::nullopt;
        return result;
    }

    std::vector<std::string_view> m_tokens;
    std::size_t m_next = 0;
};

// Empty means the conditions contradict each other, so just this clause is dropped. Invalid means
// the clause is outside the subset, and the whole filter is refused.
enum class ClauseResult { Valid, Empty, Invalid };

// Naming the same protocol again is fine, as in "udp and udp.DstPort == 53", where both the word
// and the port field set it.
bool setProtocol(std::optional<DivertClause::Protocol>& protocol, DivertClause::Protocol wanted)
{
    if (protocol && *protocol != wanted)
        return false;
    protocol = wanted;
    return true;
}

// Narrows the clause's range, which starts at 0 to 65535. ">= 5000" and "<= 6000" give 5000 to
// 6000, and a further "== 5500" moves both ends to 5500. Contradictions are not caught here: "==
// 80" with "== 443" leaves 443 to 80, which clauseOf() recognises by its reversed ends.
ClauseResult addPort(DivertClause& clause, const Atom& atom)
{
    if (clause.hasPorts && clause.portSide != atom.side)
        return ClauseResult::Invalid;
    clause.hasPorts = true;
    clause.portSide = atom.side;
    // Loses nothing, as decimalPort() has refused everything above 65535.
    const auto port = static_cast<std::uint16_t>(atom.value);
    if (atom.kind != Atom::Kind::PortAtMost)
        clause.firstPort = std::max(clause.firstPort, port);
    if (atom.kind != Atom::Kind::PortAtLeast)
        clause.lastPort = std::min(clause.lastPort, port);
    return ClauseResult::Valid;
}

// Repeated addresses are stored once. A clause can exclude several addresses on one side but
// require at most one there, so required never holds more than one source and one destination.
ClauseResult addAddress(DivertClause& clause, const Atom& atom)
{
    const DivertClause::Address address{atom.side, atom.value};
    std::vector<DivertClause::Address>& list = atom.kind == Atom::Kind::AddressIs ? clause.required : clause.excluded;
    if (std::find(list.begin(), list.end(), address) != list.end())
        return ClauseResult::Valid;
    // Two different addresses on one side can never both be the packet's.
    if (atom.kind == Atom::Kind::AddressIs) {
        for (const DivertClause::Address& other : clause.required) {
            if (other.side == atom.side)
                return ClauseResult::Empty;
        }
    }
    list.push_back(address);
    return ClauseResult::Valid;
}

// Expects a freshly made clause, because port conditions narrow its default range and addresses
// are appended to its lists. After any result but Valid the clause may be half filled and must not
// be used.
ClauseResult clauseOf(const Conjunct& atoms, DivertClause& clause)
{
    bool outbound = false;
    std::optional<DivertClause::Protocol> protocol;
    for (const Atom& atom : atoms) {
        ClauseResult result = ClauseResult::Valid;
        switch (atom.kind) {
        case Atom::Kind::Outbound:
            outbound = true;
            break;
        case Atom::Kind::Loopback:
            clause.loopback = true;
            break;
        // Accepted for the sake of the filter text, but it adds no condition to the clause.
        case Atom::Kind::Ip:
            break;
        case Atom::Kind::Udp:
        case Atom::Kind::Tcp: {
            const auto wanted = atom.kind == Atom::Kind::Udp ? DivertClause::Protocol::Udp : DivertClause::Protocol::Tcp;
            if (!setProtocol(protocol, wanted))
                return ClauseResult::Invalid;
            break;
        }
        case Atom::Kind::AddressIs:
        case Atom::Kind::AddressIsNot:
            result = addAddress(clause, atom);
            break;
        case Atom::Kind::PortIs:
        case Atom::Kind::PortAtLeast:
        case Atom::Kind::PortAtMost:
            if (!setProtocol(protocol, atom.protocol))
                return ClauseResult::Invalid;
            result = addPort(clause, atom);
            break;
        }
        if (result != ClauseResult::Valid)
            return result;
    }
    // Conditions may come in any order, so what is missing can be judged only after the last one.
    if (!outbound || !protocol)
        return ClauseResult::Invalid;
    clause.protocol = *protocol;
    if (clause.firstPort > clause.lastPort)
        return ClauseResult::Empty;
    // A packet can never be sent to an address it must not be sent to.
    for (const DivertClause::Address& address : clause.required) {
        // Also left until the end, since an exclusion may come before or after the requirement it
        // contradicts.
        if (std::find(clause.excluded.begin(), clause.excluded.end(), address) != clause.excluded.end())
            return ClauseResult::Empty;
    }
    return ClauseResult::Valid;
}

} // namespace

std::optional<DivertFilter> parseDivertFilter(std::string_view text)
{
    // Addresses are read by a C call, which would stop at a NUL and take
    // "1.2.3.4\0junk" for 1.2.3.4.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::optional<Disjunction> all = Parser(tokensOf(text)).parse();
    if (!all)
        return std::nullopt;
    DivertFilter filter;
    for (const Conjunct& atoms : *all) {
        DivertClause clause;
        const ClauseResult result = clauseOf(atoms, clause);
        // One clause outside the subset refuses the filter even when the others are fine;
        // capturing only part of what was asked for would be a silent change of meaning.
        if (result == ClauseResult::Invalid)
            return std::nullopt;
        if (result == ClauseResult::Valid)
            filter.clauses.push_back(std::move(clause));
    }
    if (filter.clauses.empty())
        return std::nullopt;
    return filter;
}

} // namespace platform
