// SPDX-License-Identifier: GPL-3.0-or-later
/*
 * vorpella-jet-dump: reads tables of an Access (Jet 3 / Jet 4) file with libmdb and writes
 * them to stdout for the store, which runs this program under limits of time, memory and
 * output because libmdb can crash or loop on damaged files.
 *
 * Usage: vorpella-jet-dump FILE [-t TABLE [-c COLUMN]...]...
 *
 * Output, integers as 32-bit little-endian:
 *   "VJD1"
 *   per requested table that exists, in request order:
 *     'T' table-request-index column-count column-request-index...
 *     per record: 'R' then per column: byte-length UTF-8-bytes
 *     'E' record-count
 *   'Z' table-count
 * On failure, wherever it comes: message byte-length 'X' at the very end, exit status 3.
 *
 * Values are libmdb's text forms: integers in decimal, booleans "1"/"0", dates
 * "YYYY-MM-DD hh:mm:ss", NULL as the empty text.
 */
#include <fcntl.h>
#include <mdbtools.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { EXIT_USAGE = 2, EXIT_FAILED = 3, EXIT_WRITE = 4 };

/* Large enough for any memo a user types in Access; a value that fills it was cut short. */
#define BIND_SIZE (256 * 1024)

typedef struct {
    const char* name;
    const char** columns;
    int column_count;
} Request;

static FILE* data_out;

static void put_u32(uint32_t value)
{
    unsigned char bytes[4] = {value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff,
                              (value >> 24) & 0xff};
    fwrite(bytes, 1, sizeof bytes, data_out);
}

static void put_text(const char* text, size_t length)
{
    put_u32((uint32_t)length);
    fwrite(text, 1, length, data_out);
}

_Noreturn static void finish(int status)
{
    if (fflush(data_out) != 0 || ferror(data_out))
        _exit(EXIT_WRITE);
    _exit(status);
}

_Noreturn static void fail(const char* message)
{
    const size_t length = strlen(message);
    fwrite(message, 1, length, data_out);
    put_u32((uint32_t)length);
    fputc('X', data_out);
    finish(EXIT_FAILED);
}

/* Access compares names without regard to case, in any script. */
static int same_name(const char* a, const char* b)
{
    if (!g_utf8_validate(a, -1, NULL) || !g_utf8_validate(b, -1, NULL))
        return 0;
    gchar* fa = g_utf8_casefold(a, -1);
    gchar* fb = g_utf8_casefold(b, -1);
    const int same = strcmp(fa, fb) == 0;
    g_free(fa);
    g_free(fb);
    return same;
}

static int readable_as_text(int type)
{
    switch (type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_DATETIME:
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID:
    case MDB_NUMERIC:
    case MDB_COMPLEX:
        return 1;
    default:
        return 0;
    }
}

static MdbCatalogEntry* find_table(MdbHandle* mdb, const char* name)
{
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        MdbCatalogEntry* entry = g_ptr_array_index(mdb->catalog, i);
        if (entry->object_type == MDB_TABLE && same_name(entry->object_name, name))
            return entry;
    }
    return NULL;
}

static void dump_table(MdbCatalogEntry* entry, const Request* request, uint32_t request_index)
{
    char message[200];
    MdbTableDef* table = mdb_read_table(entry);
    if (!table) {
        snprintf(message, sizeof message, "the definition of table \"%s\" cannot be read",
                 request->name);
        fail(message);
    }
    if (!mdb_read_columns(table) || table->columns->len != table->num_cols) {
        snprintf(message, sizeof message, "the columns of table \"%s\" cannot be read",
                 request->name);
        fail(message);
    }

    uint32_t* wanted = g_new0(uint32_t, request->column_count + 1);
    char** buffers = g_new0(char*, request->column_count + 1);
    int found = 0;
    for (int c = 0; c < request->column_count; ++c) {
        for (unsigned int i = 0; i < table->num_cols; ++i) {
            MdbColumn* column = g_ptr_array_index(table->columns, i);
            if (!same_name(column->name, request->columns[c]))
                continue;
            if (!readable_as_text(column->col_type)) {
                snprintf(message, sizeof message,
                         "field \"%s\" of table \"%s\" holds binary data, not text or numbers",
                         request->columns[c], request->name);
                fail(message);
            }
            buffers[found] = g_malloc0(BIND_SIZE);
            mdb_bind_column(table, (int)i + 1, buffers[found], NULL);
            wanted[found++] = (uint32_t)c;
            break;
        }
    }

    fputc('T', data_out);
    put_u32(request_index);
    put_u32((uint32_t)found);
    for (int k = 0; k < found; ++k)
        put_u32(wanted[k]);

    uint32_t rows = 0;
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        fputc('R', data_out);
        for (int k = 0; k < found; ++k) {
            const size_t length = strlen(buffers[k]);
            if (length >= BIND_SIZE - 1) {
                snprintf(message, sizeof message, "a value in table \"%s\" is too long",
                         request->name);
                fail(message);
            }
            put_text(buffers[k], length);
        }
        ++rows;
    }
    /* A damaged row or page is skipped by libmdb without a word; the record count of the
     * table definition shows it (it is 0 when Access was not closed properly). */
    if (table->num_rows != 0 && rows != table->num_rows) {
        snprintf(message, sizeof message,
                 "table \"%s\" should hold %u records, but %u could be read", request->name,
                 table->num_rows, rows);
        fail(message);
    }
    fputc('E', data_out);
    put_u32(rows);

    for (int k = 0; k < found; ++k)
        g_free(buffers[k]);
    g_free(buffers);
    g_free(wanted);
    mdb_free_tabledef(table);
}

static int parse_requests(int argc, char** argv, Request* requests, int* count)
{
    *count = 0;
    for (int i = 2; i < argc; ++i) {
        if (i + 1 >= argc)
            return 0;
        if (strcmp(argv[i], "-t") == 0) {
            Request* r = &requests[(*count)++];
            r->name = argv[++i];
            r->columns = g_new0(const char*, argc);
            r->column_count = 0;
        } else if (strcmp(argv[i], "-c") == 0 && *count > 0) {
            Request* r = &requests[*count - 1];
            r->columns[r->column_count++] = argv[++i];
        } else {
            return 0;
        }
    }
    return 1;
}

int main(int argc, char** argv)
{
    /* libmdb prints warnings on stdout and stderr; only this stream carries data. */
    const int data_fd = dup(STDOUT_FILENO);
    if (data_fd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return EXIT_WRITE;
    fcntl(data_fd, F_SETFD, FD_CLOEXEC);
    data_out = fdopen(data_fd, "wb");
    if (!data_out)
        return EXIT_WRITE;
    setvbuf(data_out, NULL, _IOFBF, 1 << 16);

    Request* requests = g_new0(Request, argc);
    int request_count = 0;
    if (argc < 2 || !parse_requests(argc, argv, requests, &request_count)) {
        fprintf(stderr, "usage: %s FILE [-t TABLE [-c COLUMN]...]...\n", argv[0]);
        return EXIT_USAGE;
    }

    /* Text must come out as UTF-8, and Jet 3 text be read in the file's own code page;
     * these variables of libmdb would change either, and MDBOPTS adds debug output. */
    setenv("MDBICONV", "UTF-8", 1);
    unsetenv("MDB_JET3_CHARSET");
    unsetenv("MDBOPTS");
    unsetenv("MDBPATH");

    fwrite("VJD1", 1, 4, data_out);

    /* A named pipe or device in the file's place would block libmdb's open for ever: the
     * file is opened without blocking, checked, and libmdb reads that very file. */
    const int file_fd = open(argv[1], O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct stat info;
    if (file_fd < 0 || fstat(file_fd, &info) != 0)
        fail("the file cannot be opened");
    if (!S_ISREG(info.st_mode))
        fail("it is not a regular file");
    char opened_path[64];
    snprintf(opened_path, sizeof opened_path, "/proc/self/fd/%d", file_fd);
    MdbHandle* mdb = mdb_open(opened_path, MDB_NOFLAGS);
    if (!mdb)
        fail("libmdb cannot open it");
    if (mdb->f->jet_version != MDB_VER_JET3 && mdb->f->jet_version != MDB_VER_JET4)
        fail("only Jet 3 and Jet 4 files are read");
    /* Jet files grow by whole pages; libmdb reads a missing tail as zeros, which can give
     * records of nothing but NULLs. */
    off_t size = -1;
    if (fseeko(mdb->f->stream, 0, SEEK_END) == 0)
        size = ftello(mdb->f->stream);
    if (size <= 0 || size % mdb->fmt->pg_size != 0)
        fail("the file is cut short");
    /* libmdb decodes Jet 4 text as UCS-2, which turns each half of a surrogate pair into
     * "?"; Access writes UTF-16. */
    if (mdb->f->jet_version == MDB_VER_JET4) {
        iconv_t utf16 = iconv_open("UTF-8", "UTF-16LE");
        if (utf16 != (iconv_t)-1) {
            if (mdb->iconv_in != (iconv_t)-1)
                iconv_close(mdb->iconv_in);
            mdb->iconv_in = utf16;
        }
    }
    if (mdb->iconv_in == (iconv_t)-1)
        fail("the code page of its text is not known");
    mdb_set_bind_size(mdb, BIND_SIZE);
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb, "%Y-%m-%d");
    mdb_set_boolean_fmt_numbers(mdb);

    if (!mdb_read_catalog(mdb, MDB_TABLE) || mdb->num_catalog == 0)
        fail("its catalog of tables cannot be read");

    uint32_t tables = 0;
    for (int i = 0; i < request_count; ++i) {
        MdbCatalogEntry* entry = find_table(mdb, requests[i].name);
        if (!entry)
            continue;
        dump_table(entry, &requests[i], (uint32_t)i);
        ++tables;
    }
    fputc('Z', data_out);
    put_u32(tables);
    finish(0);
}
