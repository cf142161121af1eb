/*
 * Evaluates a formula text by recursive descent: next() reads one token ahead, run() loops over
 * statements, and expression, term and primary give * and / precedence over + and -, with unary
 * minus, parentheses and assignments handled in primary. Variables live in one map for the whole
 * text, so a value assigned in one statement is seen by later ones.
 */
#include "adapter/uci/formula.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

namespace adapter {

namespace {

enum TokenKind { TOK_NUMBER, TOK_NAME, TOK_OP, TOK_END_STATEMENT, TOK_END };

struct Token {
  TokenKind kind = TOK_END;
  double number = 0;
  std::string name;
  char op = 0;
};

// Recursive descent over one text; nesting is bounded so that a hostile
// formula cannot exhaust the stack.
class Calculator {
 public:
  // Reads the first token, so tok_ always holds the next unread one.
  explicit Calculator(std::string_view text) : text_(text) { next(); }

  double run() {
    // A text that is empty or holds only separators yields 0.
    double last = 0;
    while (tok_.kind != TOK_END) {
      if (tok_.kind == TOK_END_STATEMENT) {
        next();
        continue;
      }
      last = expression();
      // Whatever is left of a statement that did not parse is skipped.
      while (tok_.kind != TOK_END_STATEMENT && tok_.kind != TOK_END) next();
    }
    return last;
  }

 private:
  static constexpr int MAX_DEPTH = 200;

  void next() {
    // A line feed is not skipped here: it has to reach the statement-end branch below.
    while (pos_ < text_.size() && text_[pos_] != '\n' &&
           std::isspace(static_cast<unsigned char>(text_[pos_]))) {
      ++pos_;
    }
    tok_ = Token{};
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      // Copies at most 64 characters, so strtod gets a terminated string.
      const std::string rest(text_.substr(pos_, 64));
      char* end = nullptr;
      tok_.number = std::strtod(rest.c_str(), &end);
      size_t used = static_cast<size_t>(end - rest.c_str());
      if (used == 0) used = 1;  // a lone "." reads as 0
      pos_ += used;
      tok_.kind = TOK_NUMBER;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      const size_t start = pos_;
      while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      tok_.kind = TOK_NAME;
      tok_.name = std::string(text_.substr(start, pos_ - start));
    } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')' || c == '=') {
      tok_.kind = TOK_OP;
      tok_.op = c;
      ++pos_;
    } else {
      // ";", a line feed and any other character end the statement.
      tok_.kind = TOK_END_STATEMENT;
      ++pos_;
    }
  }

  bool isOp(char op) const { return tok_.kind == TOK_OP && tok_.op == op; }

  double expression() {
    double v = term();
    while (isOp('+') || isOp('-')) {
      const char op = tok_.op;
      next();
      const double r = term();
      v = op == '+' ? v + r : v - r;
    }
    return v;
  }

  double term() {
    double v = primary();
    while (isOp('*') || isOp('/')) {
      const char op = tok_.op;
      next();
      const double r = primary();
      if (op == '*') {
        v = v * r;
      } else {
        // Division by zero yields 0, so "5/0" gives 0.
        v = r == 0 ? 0 : v / r;
      }
    }
    return v;
  }

  double primary() {
    // Past 200 nested calls, the token is left unread and 0 is returned; enclosing parentheses
    // then find no ')' and yield 0, and run() skips the rest of the statement.
    if (++depth_ > MAX_DEPTH) {
      --depth_;
      return 0;
    }
    double v = 0;
    if (tok_.kind == TOK_NUMBER) {
      v = tok_.number;
      next();
    } else if (tok_.kind == TOK_NAME) {
      const std::string name = tok_.name;
      next();
      // An assignment's value is the whole right side and is also its result, so "a=b=4" sets both
      // to 4.
      if (isOp('=')) {
        next();
        v = expression();
        vars_[name] = v;
      } else {
        // operator[] creates an unknown name at 0.
        v = vars_[name];
      }
    } else if (isOp('-')) {
      next();
      v = -primary();
    } else if (isOp('(')) {
      next();
      v = expression();
      if (isOp(')')) {
        next();
      } else {
        // An unclosed parenthesis yields 0, so "(2+3" gives 0.
        v = 0;
      }
    }
    --depth_;
    return v;
  }

  std::string_view text_;
  size_t pos_ = 0;
  Token tok_;
  std::map<std::string, double> vars_;
  int depth_ = 0;
};

}  // namespace

double formulaCalculator(std::string_view formula) { return Calculator(formula).run(); }

}  // namespace adapter
