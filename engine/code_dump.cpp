// The readable dump of compiled code (see code_dump.h).
#include "engine/code_dump.h"

#include <cstdio>

#include "core/vbool.h"
#include "core/vstring.h"
#include "engine/compiled_code.h"

namespace {

// Turns compiled code into indented text by walking its words: the operand list of each operation
// tells how many words follow and how to print them. dump_code starts the walk with an empty
// string; dump_into and append_code call each other for nested arrays, one indent level deeper
// each time. The append helpers all write to the end of the same string, so the order of calls is
// the order of the text.
void dump_into(std::string& out, const Compiled_code& code, int indent);

void append_indent(std::string& out, int indent) { out.append(static_cast<size_t>(indent) * 2, ' '); }

void append_position(std::string& out, Source_pos pos) {
    char buffer[64];
    if (pos.file())
        snprintf(buffer, sizeof buffer, " %u/%u:%u", pos.file(), pos.line() + 1, pos.column() + 1);
    else
        snprintf(buffer, sizeof buffer, " %u:%u", pos.line() + 1, pos.column() + 1);
    out += buffer;
}

// A literal word: quoted text for strings, type(value) for other values.
void append_literal(std::string& out, const Value* value) {
    out += ' ';
    if (!value) {
        out += "null";
        return;
    }
    if (value->holds_string()) {
        out += quote_text(value->to_string()->flatten());
        return;
    }
    out += value->type_name();
    out += '(';
    if (value->holds_bool())
        out += static_cast<const VBool*>(value)->value() ? "true" : "false";
    else if (const String* text = value->to_string())
        out += text->flatten();
    out += ')';
}

void append_code(std::string& out, const Compiled_code* nested, int indent) {
    if (!nested) {
        out += " null";
        return;
    }
    out += " {\n";
    dump_into(out, *nested, indent + 1);
    append_indent(out, indent);
    out += '}';
}

// Whether the LIT at index carries a code array: it does when the operation
// right after it is AND_THEN or OR_ELSE.
bool lit_holds_code(const Compiled_code& code, size_t index) {
    // LIT takes two words, itself and its operand, so the next operation is at index + 2. A LIT
    // that ends the array has none and is printed as a value.
    if (index + 2 >= code.count())
        return false;
    uint32_t next = code.op_at(index + 2);
    return next == AND_THEN || next == OR_ELSE;
}

void dump_into(std::string& out, const Compiled_code& code, int indent) {
    size_t index = 0;
    while (index < code.count()) {
        uint32_t op = code.op_at(index);
        append_indent(out, indent);
        const char* name = operation_name(op);
        if (!name) {
            out += '?' + std::to_string(op) + '\n';
            // Without a name the operands are unknown too, so only this word is skipped and the
            // next one is read as an operation.
            index++;
            continue;
        }
        out += name;
        Operand_kind kinds[5];
        int count = operation_operands(op, kinds);
        size_t at = index + 1;
        for (int operand = 0; operand < count; operand++, at++) {
            // An array can end inside an operation, so the bound is checked before each operand;
            // index then becomes at, which also ends the outer loop.
            if (at >= code.count()) {
                out += " <missing>";
                break;
            }
            Code_word word = code.get(at);
            switch (kinds[operand]) {
            case OPERAND_POSITION: append_position(out, word.position()); break;
            case OPERAND_LITERAL: append_literal(out, word.literal); break;
            case OPERAND_CODE: append_code(out, word.code, indent); break;
            case OPERAND_LITERAL_OR_CODE:
                if (lit_holds_code(code, index))
                    append_code(out, word.code, indent);
                else
                    append_literal(out, word.literal);
                break;
            }
        }
        out += '\n';
        index = at;
    }
}

}  // namespace

std::string quote_text(const char* text) {
    std::string out = "\"";
    // Reading the bytes as unsigned keeps those from 0x80 up out of the control range, so UTF-8
    // text passes through unchanged. The first zero byte ends the text.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++) {
        switch (*c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (*c < 0x20 || *c == 0x7F) {
                char buffer[8];
                snprintf(buffer, sizeof buffer, "\\x%02X", *c);
                out += buffer;
            } else {
                out += static_cast<char>(*c);
            }
        }
    }
    out += '"';
    return out;
}

std::string dump_code(const Compiled_code& code, int indent) {
    std::string out;
    dump_into(out, code, indent);
    return out;
}
