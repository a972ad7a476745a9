// Compile_state: the record of one compilation of one source text. It holds
// the lexer's position, its state stack and the literal text gathered for the
// next STRING token, and the fields the grammar actions and the compile entry
// keep while they build methods and classes. It is created for one source
// text and lives until that compilation returns.
#ifndef ZORVEL_ENGINE_COMPILE_STATE_H
#define ZORVEL_ENGINE_COMPILE_STATE_H

#include "core/array.h"
#include "core/string.h"

class Request;
class VClass;
class VStateless_class;

// The lexer's states.
enum Lexer_state {
    LS_TEXT,               // method bodies and the source outside declarations
    LS_NAME_CODE,          // [code] that computes a name part
    LS_LINE_COMMENT,       // a line that begins with #
    LS_DECL_NAME,          // after @ in the first column
    LS_DECL_PARAMS,        // first [...] of a method declaration
    LS_DECL_LOCALS,        // second [...] of a method declaration
    LS_DECL_TAIL,          // rest of a declaration line
    LS_DECL_BODY,          // lines after a control method
    LS_DQUOTE_TEXT,        // "..." in an expression
    LS_SQUOTE_TEXT,        // '...' in an expression
    LS_EXPR_NAME_HEAD,     // variable name in an expression, before a separator
    LS_EXPR_NAME_TAIL,     // ... after its first separator
    LS_EXPR_COMMENT,       // # comment in an expression
    LS_NAME_HEAD,          // variable name in text, before a separator
    LS_NAME_TAIL,          // ... after its first separator
    LS_NAME_BRACED,        // ${...}
    LS_ASSIGN_EXPR,        // $name(...)
    LS_ASSIGN_VALUE,       // $name[...]
    LS_ASSIGN_CODE,        // $name{...}
    LS_CALL_NAME,          // after ^
    LS_CALL_VALUE,         // a call's [...]
    LS_CALL_CODE,          // a call's {...}
    LS_CALL_EXPR,          // a call's (...)
    LS_CALL_END,           // after a closed parameter group
    LEXER_STATE_COUNT
};

// The number of states the lexer's stack can save.
const int LEXER_STACK_SIZE = 100;

class Compile_state {
public:
    // source must end with a NUL byte and stay unchanged during the
    // compilation; line is the number of the source's first line (0 for a
    // whole file).
    Compile_state(Request* request, VStateless_class* current_class, const char* source, unsigned file_number,
                  int line = 0);

    // Name under which a method called "main" is registered; may be null.
    const String* main_alias;
    // Column of the last character of the previous line.
    int last_line_end_column;
    Request* request;
    // Class that receives the methods being compiled.
    VStateless_class* current_class;
    // Class declared by @CLASS and not yet registered; null when none.
    VClass* pending_class;
    // Classes this compilation defined, the target class first.
    Array<VStateless_class*> classes;

    // Next byte to read; the source ends at a NUL byte.
    const char* source;
    // Index of the source file in the request's file table.
    unsigned file_number;
    // Current line, counted from the line given to the constructor.
    int line;
    // Column of the last byte read, from 1; 0 right after a newline.
    int column;
    // While set, whitespace at the very beginning of the source is dropped.
    bool at_start;
    // Token found behind a STRING token, returned next; 0 when none.
    int pending_token;
    // Literal text gathered for the next STRING token.
    String::Chars text;
    // Where the gathered text began, valid while text_position_set.
    int text_line;
    int text_column;
    bool text_position_set;

    // The current lexer state and the saved ones.
    int state;
    int depth;
    int state_stack[LEXER_STACK_SIZE];
    // Bracket counter of the state at each level, indexed by depth.
    int brackets[LEXER_STACK_SIZE + 1];
    // Set when the byte at source was written after a ^ escape: the state
    // rules do not see it, it is literal text.
    bool literal_next;

    // Set by the grammar while a call's name is being parsed.
    bool in_call_name;
    // Set while the current method body is in explicit-result mode.
    bool explicit_result;
    // Methods are being appended to an existing partial class.
    bool appending;
    // Message of a compile error.
    char error[1024];

    // Saves the current state and makes state current; raises "push_LS:
    // ls_stack overflow" (no type, no source) when 100 states are saved.
    void push_state(int new_state);
    // Makes the last saved state current; raises "pop_LS: ls_stack
    // underflow" when none is saved.
    void pop_state();
};

#endif
