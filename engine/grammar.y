/* The grammar of script sources: an LALR(1) grammar whose actions build the
   compiled code of method bodies bottom-up through the builders of
   engine/codegen.h, and hand declarations to engine/compile_actions.h.
   Syntax errors are reported in the system's words: "syntax error,
   unexpected X, expecting A or B" with the lexer's token names. The
   analyser's stack holds at most 199 states. */

%code requires {
#include "engine/tokens.h"

struct Method_declaration;

/* The value of a grammar symbol: the lexer's token value, the code an action
   built, the method under construction, or a saved flag. */
union Grammar_value {
    Token_value token;
    Compiled_code* code;
    Method_declaration* method;
    bool saved;
};
}

%code {
#include <cstdio>
#include <cstring>

#include "engine/codegen.h"
#include "engine/compile_actions.h"
#include "engine/compile_state.h"

/* A 200th state ends the analysis. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 200

static void zorvel_error(Compile_state& state, const char* message);
}

%define api.prefix {zorvel_}
%define api.pure full
%define api.value.type {union Grammar_value}
%define api.token.prefix {TOKEN_}
%define parse.error custom
%parse-param {Compile_state& state}
%lex-param {Compile_state& state}

%token EON STRING BOGUS
%token BAD_STRING_COMPARISON_OPERATOR BAD_HEX_LITERAL BAD_METHOD_DECL_START
%token BAD_METHOD_PARAMETER_NAME_CHARACTER BAD_NONWHITESPACE_CHARACTER_IN_EXPLICIT_RESULT_MODE
%token AND_AND "&&" OR_OR "||" NOT_OR_OR "!||" NOT_OR "!|"
%token LESS_EQUAL "<=" GREATER_EQUAL ">=" EQUAL_EQUAL "==" NOT_EQUAL "!="
%token SHIFT_LEFT "<<" SHIFT_RIGHT ">>"
%token WORD_LT "lt" WORD_GT "gt" WORD_LE "le" WORD_GE "ge" WORD_EQ "eq" WORD_NE "ne"
%token WORD_DEF "def" WORD_IN "in" FILE_EXISTS "-f" DIR_EXISTS "-d" WORD_IS "is"
%token WORD_TRUE "true" WORD_FALSE "false"
%token '<' '>' '|' '&' '+' '-' '*' '/' '\\' '%' NUNARY '~' '!'
%token '@' '\n' '[' ']' ';' '$' '{' '}' '.' '(' ')' '^' ':' '"' '\''

%left "!||"
%left "||"
%left "&&"
%left '<' '>' "<=" ">=" "lt" "gt" "le" "ge"
%left "==" "!=" "eq" "ne"
%left "is"
%precedence "def" "in" "-f" "-d"
%left "!|"
%left '|'
%left '&'
%left "<<" ">>"
%left '+' '-'
%left '*' '/' '%' '\\'
%precedence NUNARY '~' '!'

%type <code> all methods one_big_piece method control_method maybe_control_strings control_strings
%type <code> control_string maybe_string code_method maybe_bracketed_strings bracketed_maybe_strings
%type <code> maybe_strings strings maybe_comment maybe_codes codes code action get get_value
%type <code> get_name_value name_in_curly_rdive name_without_curly_rdive name_without_curly_rdive_read
%type <code> name_without_curly_rdive_class name_without_curly_rdive_code put name_expr_wdive
%type <code> name_expr_wdive_root name_expr_wdive_write name_expr_wdive_class construct
%type <code> construct_square construct_round construct_curly any_constructor_code_value
%type <code> constructor_code_value constructor_code codes__excluding_sole_str_literal call call_value
%type <code> call_name store_params store_param store_square_param store_round_param store_curly_param
%type <code> store_code_param_parts store_expr_param_parts store_curly_param_parts store_code_param_part
%type <code> store_expr_param_part store_curly_param_part code_param_value name_expr_dive_code name_path
%type <code> name_step name_advance1 name_advance2 name_expr_value name_expr_subvar_value
%type <code> name_expr_with_subvar_value name_square_code_value subvar_ref_name_rdive subvar_get_writes
%type <code> subvar__get_write class_prefix class_static_prefix class_constructor_prefix expr_value expr
%type <code> double_or_STRING string_inside_quotes_value write_string empty_value true_value false_value
%type <code> empty

%start all

%%

all:
    one_big_piece { declare_whole_source(state, $1); $$ = $1; }
  | methods
  ;

methods: method | methods method ;

one_big_piece: maybe_codes ;

method: control_method | code_method ;

control_method:
    '@' STRING '\n' maybe_control_strings {
        if (!declare_control_method(state, $<token.code>2, $4))
            YYABORT;
        $$ = $4;
    }
  ;

maybe_control_strings: empty | control_strings ;

control_strings: control_string | control_strings control_string { $$ = code_join($1, $2); } ;

control_string: maybe_string '\n' { $$ = $1; } ;

maybe_string: empty | STRING { $$ = $<token.code>1; } ;

code_method:
    '@' STRING bracketed_maybe_strings maybe_bracketed_strings maybe_comment '\n' {
        $<method>$ = start_method(state, $<token.code>2, $3, $4);
    }
    maybe_codes {
        finish_method(state, $<method>7, $8);
        $$ = $8;
    }
  ;

maybe_bracketed_strings: empty | bracketed_maybe_strings ;

bracketed_maybe_strings: '[' maybe_strings ']' { $$ = $2; } ;

maybe_strings: empty | strings ;

strings:
    STRING { $$ = $<token.code>1; }
  | strings ';' STRING { $$ = code_join($1, $<token.code>3); }
  ;

maybe_comment: empty | STRING { $$ = $<token.code>1; } ;

maybe_codes: empty | codes ;

codes: code | codes code { $$ = code_join($1, $2); } ;

code: write_string | action ;

action: get | put | call ;

/* Reading a variable. */

get: get_value { $$ = code_read_output($1); } ;

get_value: '$' get_name_value { $$ = $2; } ;

get_name_value:
    name_without_curly_rdive EON { $$ = $1; }
  | name_in_curly_rdive
  ;

name_in_curly_rdive: '{' name_without_curly_rdive '}' { $$ = $2; } ;

name_without_curly_rdive: name_without_curly_rdive_read | name_without_curly_rdive_class ;

name_without_curly_rdive_read: name_without_curly_rdive_code { $$ = code_read_path(state, $1); } ;

name_without_curly_rdive_class: class_prefix name_without_curly_rdive_code { $$ = code_join($1, $2); } ;

name_without_curly_rdive_code:
    name_advance2
  | name_path name_advance2 { $$ = code_join($1, $2); }
  ;

/* Assignments. */

put: '$' name_expr_wdive construct { $$ = code_assignment($2, $3); } ;

name_expr_wdive: name_expr_wdive_root | name_expr_wdive_write | name_expr_wdive_class ;

name_expr_wdive_root:
    name_expr_dive_code {
        $$ = code_assignment_target(state, $1);
        if (!$$)
            YYABORT;
    }
  ;

name_expr_wdive_write: '.' name_expr_dive_code { $$ = code_write_context_target($2); } ;

name_expr_wdive_class: class_prefix name_expr_dive_code { $$ = code_join($1, $2); } ;

construct: construct_square | construct_round | construct_curly ;

construct_square:
    '[' { $<saved>$ = state.explicit_result; state.explicit_result = false; }
    any_constructor_code_value { state.explicit_result = $<saved>2; }
    ']' { $$ = code_store_value($3); }
  ;

construct_round: '(' expr_value ')' { $$ = code_store_expression($2); } ;

construct_curly: '{' maybe_codes '}' { $$ = code_store_code($2); } ;

any_constructor_code_value:
    empty_value
  | STRING { $$ = $<token.code>1; }
  | constructor_code_value
  ;

constructor_code_value: constructor_code { $$ = code_collect_object($1); } ;

constructor_code: codes__excluding_sole_str_literal ;

codes__excluding_sole_str_literal:
    action
  | code codes { $$ = code_join($1, $2); }
  ;

/* Calls. */

call: call_value { $$ = code_call_output($1); } ;

call_value:
    '^' { state.in_call_name = true; }
    call_name { state.in_call_name = false; }
    store_params EON { $$ = code_call($3, $5); }
  ;

call_name: name_without_curly_rdive ;

store_params: store_param | store_params store_param { $$ = code_join($1, $2); } ;

store_param: store_square_param | store_round_param | store_curly_param ;

store_square_param:
    '[' { $<saved>$ = state.explicit_result; state.explicit_result = false; }
    store_code_param_parts { state.explicit_result = $<saved>2; }
    ']' { $$ = $3; }
  ;

store_round_param: '(' store_expr_param_parts ')' { $$ = $2; } ;

store_curly_param: '{' store_curly_param_parts '}' { $$ = $2; } ;

store_code_param_parts:
    store_code_param_part
  | store_code_param_parts ';' store_code_param_part { $$ = code_join($1, $3); }
  ;

store_expr_param_parts:
    store_expr_param_part
  | store_expr_param_parts ';' store_expr_param_part { $$ = code_join($1, $3); }
  ;

store_curly_param_parts:
    store_curly_param_part
  | store_curly_param_parts ';' store_curly_param_part { $$ = code_join($1, $3); }
  ;

store_code_param_part: code_param_value ;

store_expr_param_part: expr_value { $$ = code_expression_parameter($1); } ;

store_curly_param_part: maybe_codes { $$ = code_code_parameter($1); } ;

code_param_value:
    empty_value
  | STRING { $$ = $<token.code>1; }
  | constructor_code_value
  ;

/* Names. */

name_expr_dive_code:
    name_expr_value
  | name_path name_expr_value { $$ = code_join($1, $2); }
  ;

name_path: name_step | name_path name_step { $$ = code_join($1, $2); } ;

name_step: name_advance1 '.' { $$ = $1; } ;

name_advance1: name_expr_value { $$ = code_fetch($1); } ;

name_advance2:
    name_expr_value { $$ = code_fetch($1); }
  | STRING BOGUS { $$ = $<token.code>1; }
  ;

name_expr_value:
    STRING { $$ = $<token.code>1; }
  | name_expr_subvar_value
  | name_expr_with_subvar_value
  | name_square_code_value
  ;

name_expr_subvar_value: '$' subvar_ref_name_rdive { $$ = code_fetch($2); } ;

name_expr_with_subvar_value:
    STRING subvar_get_writes { $$ = code_name_with_parts($<token.code>1, $2); }
  ;

name_square_code_value:
    '[' { $<saved>$ = state.explicit_result; state.explicit_result = false; }
    codes { state.explicit_result = $<saved>2; }
    ']' { $$ = code_collect_object($3); }
  ;

subvar_ref_name_rdive: STRING { $$ = code_context_name($<token.code>1); } ;

subvar_get_writes:
    subvar__get_write
  | subvar_get_writes subvar__get_write { $$ = code_join($1, $2); }
  ;

subvar__get_write: '$' subvar_ref_name_rdive { $$ = code_fetch_output($2); } ;

class_prefix: class_static_prefix | class_constructor_prefix ;

class_static_prefix:
    STRING ':' {
        $$ = code_class_prefix(state, $<token.code>1);
        if (!$$)
            YYABORT;
    }
  ;

class_constructor_prefix:
    class_static_prefix ':' {
        $$ = code_constructor_prefix(state, $1);
        if (!$$)
            YYABORT;
    }
  ;

/* Expressions. */

expr_value: expr ;

expr:
    double_or_STRING
  | true_value
  | false_value
  | get_value
  | call_value
  | '"' string_inside_quotes_value '"' { $$ = $2; }
  | '\'' string_inside_quotes_value '\'' { $$ = $2; }
  | '(' expr ')' { $$ = $2; }
  | '-' expr %prec NUNARY { $$ = code_unary($2, NEGATE); }
  | '+' expr %prec NUNARY { $$ = $2; }
  | '~' expr { $$ = code_unary($2, BITNOT); }
  | '!' expr { $$ = code_unary($2, LNOT); }
  | "def" expr { $$ = code_unary($2, IS_DEF); }
  | "in" expr { $$ = code_unary($2, URI_IN); }
  | "-f" expr { $$ = code_unary($2, FILE_TEST); }
  | "-d" expr { $$ = code_unary($2, DIR_TEST); }
  | expr '-' expr { $$ = code_binary($1, $3, MINUS); }
  | expr '+' expr { $$ = code_binary($1, $3, PLUS); }
  | expr '*' expr { $$ = code_binary($1, $3, TIMES); }
  | expr '/' expr { $$ = code_binary($1, $3, DIVIDE); }
  | expr '%' expr { $$ = code_binary($1, $3, REMAINDER); }
  | expr '\\' expr { $$ = code_binary($1, $3, IDIVIDE); }
  | expr "<<" expr { $$ = code_binary($1, $3, LSHIFT); }
  | expr ">>" expr { $$ = code_binary($1, $3, RSHIFT); }
  | expr '&' expr { $$ = code_binary($1, $3, BITAND); }
  | expr '|' expr { $$ = code_binary($1, $3, BITOR); }
  | expr "!|" expr { $$ = code_binary($1, $3, BITXOR); }
  | expr "&&" expr { $$ = code_short_circuit($1, $3, AND_THEN); }
  | expr "||" expr { $$ = code_short_circuit($1, $3, OR_ELSE); }
  | expr "!||" expr { $$ = code_binary($1, $3, LXOR); }
  | expr '<' expr { $$ = code_binary($1, $3, NLT); }
  | expr '>' expr { $$ = code_binary($1, $3, NGT); }
  | expr "<=" expr { $$ = code_binary($1, $3, NLE); }
  | expr ">=" expr { $$ = code_binary($1, $3, NGE); }
  | expr "==" expr { $$ = code_binary($1, $3, NEQ); }
  | expr "!=" expr { $$ = code_binary($1, $3, NNE); }
  | expr "lt" expr { $$ = code_binary($1, $3, SLT); }
  | expr "gt" expr { $$ = code_binary($1, $3, SGT); }
  | expr "le" expr { $$ = code_binary($1, $3, SLE); }
  | expr "ge" expr { $$ = code_binary($1, $3, SGE); }
  | expr "eq" expr { $$ = code_binary($1, $3, SEQ); }
  | expr "ne" expr { $$ = code_binary($1, $3, SNE); }
  | expr "is" expr { $$ = code_binary($1, $3, TYPE_IS); }
  ;

double_or_STRING: STRING { $$ = code_bare_word($<token.code>1); } ;

string_inside_quotes_value: maybe_codes { $$ = code_quoted_string($1); } ;

write_string: STRING { $$ = code_text_output($<token.code>1); } ;

empty_value: %empty { $$ = code_empty_string(); } ;

true_value: "true" { $$ = code_bool(true); } ;

false_value: "false" { $$ = code_bool(false); } ;

empty: %empty { $$ = new_code(); } ;

%%

/* The lexer's token numbers are the analyser's. */
static_assert((int)TOKEN_EON == (int)Token::EON && (int)TOKEN_NUNARY == (int)Token::NUNARY, "token numbers of lexer and grammar differ");
static_assert(YYNTOKENS == TOKEN_SYMBOL_COUNT, "token table of lexer and grammar differ");

/* The token code of a symbol kind, the inverse of the analyser's translation
   table, for the lexer's token names. */
static int token_code_of_kind(int kind) {
    static int codes[YYNTOKENS];
    static bool filled = false;
    if (!filled) {
        for (int code = YYMAXUTOK; code >= 0; --code)
            if (yytranslate[code] != YYSYMBOL_YYUNDEF)
                codes[yytranslate[code]] = code;
        codes[YYSYMBOL_YYEOF] = Token::END;
        codes[YYSYMBOL_YYerror] = Token::ERROR;
        codes[YYSYMBOL_YYUNDEF] = Token::UNDEFINED;
        filled = true;
    }
    return codes[kind];
}

/* "syntax error, unexpected X", then ", expecting A or B" when one to four
   tokens would have been taken; with more the message stops after X. */
static int yyreport_syntax_error(const yypcontext_t* context, Compile_state& state) {
    yysymbol_kind_t unexpected = yypcontext_token(context);
    int expected_count = yypcontext_expected_tokens(context, nullptr, 0);
    if (unexpected == YYSYMBOL_YYEMPTY || expected_count == 0) {
        snprintf(state.error, sizeof state.error, "syntax error");
        return 0;
    }
    size_t used = (size_t)snprintf(state.error, sizeof state.error, "syntax error, unexpected %s",
                                   token_name(token_code_of_kind(unexpected)));
    const int listed_at_most = 4;
    if (expected_count > listed_at_most)
        return 0;
    yysymbol_kind_t expected[listed_at_most];
    yypcontext_expected_tokens(context, expected, listed_at_most);
    for (int i = 0; i < expected_count && used < sizeof state.error; ++i)
        used += (size_t)snprintf(state.error + used, sizeof state.error - used, "%s%s",
                                 i == 0 ? ", expecting " : " or ", token_name(token_code_of_kind(expected[i])));
    return 0;
}

/* The analyser's only other message is that of a full stack. */
static void zorvel_error(Compile_state& state, const char*) {
    snprintf(state.error, sizeof state.error, "zorvel stack overflow");
}

int parse_source(Compile_state& state) {
    return zorvel_parse(state);
}
