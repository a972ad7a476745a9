// The tokens of the script lexer and the value it hands with each of them.
//
// The grammar's %token declarations must follow the order of the enum below:
// EON first (258), then STRING, BOGUS, the five BAD_ tokens, the two-character
// and word operators, NUNARY. Character tokens ('<', '[', '\n', ...) are
// returned as their byte value, as bison numbers character literals, and the
// grammar declares them in the order of the comment at the end of the enum,
// '~' and '!' right after NUNARY (for example "%precedence NUNARY '~' '!'").
// The enumerators live in the namespace Token so that they do not clash with
// the enum that bison generates from the same names.
#ifndef ZORVEL_ENGINE_TOKENS_H
#define ZORVEL_ENGINE_TOKENS_H

class Value;
class Compiled_code;
class Compile_state;

namespace Token {

enum Code : int {
    END = 0,          // $end
    ERROR = 256,      // error
    UNDEFINED = 257,  // $undefined
    EON = 258,        // end of a name
    STRING,           // literal text; its value is a three-word code array
    BOGUS,            // never produced
    BAD_STRING_COMPARISON_OPERATOR,
    BAD_HEX_LITERAL,
    BAD_METHOD_DECL_START,
    BAD_METHOD_PARAMETER_NAME_CHARACTER,
    BAD_NONWHITESPACE_CHARACTER_IN_EXPLICIT_RESULT_MODE,
    AND_AND,        // "&&"
    OR_OR,          // "||"
    NOT_OR_OR,      // "!||"
    NOT_OR,         // "!|"
    LESS_EQUAL,     // "<="
    GREATER_EQUAL,  // ">="
    EQUAL_EQUAL,    // "=="
    NOT_EQUAL,      // "!="
    SHIFT_LEFT,     // "<<"
    SHIFT_RIGHT,    // ">>"
    WORD_LT,        // "lt"
    WORD_GT,        // "gt"
    WORD_LE,        // "le"
    WORD_GE,        // "ge"
    WORD_EQ,        // "eq"
    WORD_NE,        // "ne"
    WORD_DEF,       // "def"
    WORD_IN,        // "in"
    FILE_EXISTS,    // "-f"
    DIR_EXISTS,     // "-d"
    WORD_IS,        // "is"
    WORD_TRUE,      // "true"
    WORD_FALSE,     // "false"
    NUNARY          // precedence name, never produced
    // Then the character tokens, in this order: '<' '>' '|' '&' '+' '-' '*'
    // '/' '\\' '%' (NUNARY comes here) '~' '!' '@' '\n' '[' ']' ';' '$' '{'
    // '}' '.' '(' ')' '^' ':' '"' '\''.
};

}  // namespace Token

// The number of tokens in the grammar's symbol table, $end to '\''.
const int TOKEN_SYMBOL_COUNT = 62;

// The name of a token code as compile errors print it: "$end", "EON",
// "\"&&\"", "'<'", "'\\n'", "'''"; "$undefined" for a byte or number that is
// no token of the grammar.
const char* token_name(int token);

// The value handed with a token: the three-word code array of a STRING token.
// Other tokens carry nothing.
union Token_value {
    Value* value;
    Compiled_code* code;
};

// Reads the next token of state's source and returns its code; for STRING,
// fills the Token_value that value points to. Raises the lexer's state-stack
// exceptions ("push_LS: ls_stack overflow", "pop_LS: ls_stack underflow").
int zorvel_lex(void* value, Compile_state& state);

#endif
