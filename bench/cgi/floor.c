/* The floor of a CGI run: a process that does nothing but write a fixed
 * hello-world response. It is linked with the interpreter's libraries, so
 * its time is what starting such a process costs at the least. */
#include <stdio.h>

int main(void) {
    static const char page[] = "Content-Type: text/html\nContent-Length: 14\n\nHello, world!\n";
    fwrite(page, 1, sizeof page - 1, stdout);
    return 0;
}
