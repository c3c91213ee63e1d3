#include "platform/PropertyList.h"

#include <plist/plist.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

#include <locale.h> // uselocale, newlocale: one thread's locale

namespace veltano {

namespace {

constexpr int kMaxDepth = 64; // deeper trees are not tables of ours

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

Value convert(plist_t node, int depth) {
    if (!node || depth > kMaxDepth) {
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // libplist keeps negative integers as their two's-complement bit pattern.
        return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        std::uint64_t len = 0;
        const char* s = plist_get_string_ptr(node, &len);
        return Value(s ? std::string(s, len) : std::string());
    }
    case PLIST_DATA: {
        char* d = nullptr;
        std::uint64_t len = 0;
        plist_get_data_val(node, &d, &len);
        Bytes b;
        if (d) {
            b.data.assign(d, d + len);
        }
        std::free(d);
        return Value(std::move(b));
    }
    case PLIST_DATE: {
        std::int32_t sec = 0;
        std::int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Value(Date{sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
        Value::Array arr;
        const std::uint32_t n = plist_array_get_size(node);
        arr.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            arr.push_back(convert(plist_array_get_item(node, i), depth + 1));
        }
        return Value(std::move(arr));
    }
    case PLIST_DICT: {
        Dict dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) {
            return Value(std::move(dict));
        }
        for (;;) {
            char* key = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, it, &key, &child);
            if (!key) {
                break;
            }
            dict.set(key, convert(child, depth + 1));
            std::free(key);
        }
        std::free(it);
        return Value(std::move(dict));
    }
    default:
        return {};
    }
}

plist_t toPlist(const Value& v, int depth) {
    if (depth > kMaxDepth) {
        return nullptr;
    }
    switch (v.type()) {
    case Value::Type::Bool:
        return plist_new_bool(v.boolOr(false) ? 1 : 0);
    case Value::Type::Integer:
        return plist_new_uint(static_cast<std::uint64_t>(v.toInt()));
    case Value::Type::Real:
        return plist_new_real(v.toDouble());
    case Value::Type::String:
        return plist_new_string(v.stringPtr()->c_str());
    case Value::Type::Array: {
        plist_t arr = plist_new_array();
        for (const auto& e : *v.arrayPtr()) {
            if (plist_t child = toPlist(e, depth + 1)) {
                plist_array_append_item(arr, child);
            }
        }
        return arr;
    }
    case Value::Type::Dict: {
        plist_t dict = plist_new_dict();
        for (const auto& [key, child] : *v.dictPtr()) {
            if (plist_t c = toPlist(child, depth + 1)) {
                plist_dict_set_item(dict, key.c_str(), c);
            }
        }
        return dict;
    }
    default:
        return nullptr;
    }
}

// The library reads <real> text with the C library's number parser, which follows the process's
// locale: under a decimal-comma locale (de_DE) "0.25" would read as 0. Property lists always write
// a decimal point, so this thread reads them in the C locale while the library works.
class ClassicNumbers {
public:
    ClassicNumbers() : previous_(uselocale(classic())) {}
    ~ClassicNumbers() { uselocale(previous_); }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    static locale_t classic() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t previous_;
};

// The library's key and string getters abort on text with a NUL inside, which no table of ours
// holds: such input is refused whole. Its XML writer copies text verbatim, so a NUL shows there.
bool hasEmbeddedNul(plist_t root) {
    char* xml = nullptr;
    std::uint32_t len = 0;
    plist_to_xml(root, &xml, &len);
    if (!xml) {
        return true;
    }
    const bool found = std::memchr(xml, '\0', len) != nullptr;
    plist_to_xml_free(xml);
    return found;
}

} // namespace

std::optional<Value> PropertyList::fromMemory(const char* data, std::size_t size) {
    if (!data || size == 0 || size > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    // The XML reader wants text; hand it a terminated copy so it never reads past the input.
    std::string copy(data, size);
    {
        const ClassicNumbers numbers;
        plist_from_memory(copy.data(), static_cast<std::uint32_t>(size), &root);
    }
    if (!root) {
        return std::nullopt;
    }
    PlistPtr guard(root);
    if (hasEmbeddedNul(root)) {
        return std::nullopt;
    }
    return convert(root, 0);
}

std::optional<Value> PropertyList::fromStream(std::istream& in) {
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return fromMemory(bytes.data(), bytes.size());
}

std::optional<Value> PropertyList::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return fromStream(in);
}

std::string PropertyList::toXml(const Value& value) {
    plist_t root = toPlist(value, 0);
    if (!root) {
        return {};
    }
    PlistPtr guard(root);
    char* xml = nullptr;
    std::uint32_t len = 0;
    {
        const ClassicNumbers numbers;
        plist_to_xml(root, &xml, &len);
    }
    std::string out = xml ? std::string(xml, len) : std::string();
    plist_to_xml_free(xml);
    return out;
}

} // namespace veltano
