// libpq is loaded the first time the program speaks to a server, not when it
// starts: it brings TLS, Kerberos and LDAP libraries that a site without a
// server never uses, megabytes of every start's memory. The functions below
// stand in for libpq's own, so that the server code calls libpq as usual; each
// finds libpq's function once and hands the call on. A libpq function the
// server code starts to use needs its line here (the link says which is missing).

#include <libpq-fe.h>

#include <dlfcn.h>

namespace {

constexpr char NotLoaded[] = "libpq (libpq.so.5) could not be loaded\n";

void *library()
{
    static void *const handle = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <typename Function> Function find(const char *name)
{
    void *handle = library();
    return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

} // namespace

// Each stand-in: its libpq function when there is one, else what libpq
// answers for a connection that failed.
#define PBX_PQ(Result, name, params, args, fallback)                                                         \
    extern "C" Result name params                                                                            \
    {                                                                                                        \
        static const auto real = find<Result(*) params>(#name);                                              \
        if (!real)                                                                                           \
            return fallback;                                                                                 \
        return real args;                                                                                    \
    }

PBX_PQ(PGconn *, PQconnectdbParams, (const char *const *keywords, const char *const *values, int expand),
       (keywords, values, expand), nullptr)
PBX_PQ(PGconn *, PQconnectStartParams, (const char *const *keywords, const char *const *values, int expand),
       (keywords, values, expand), nullptr)
PBX_PQ(PostgresPollingStatusType, PQconnectPoll, (PGconn * conn), (conn), PGRES_POLLING_FAILED)
PBX_PQ(PGVerbosity, PQsetErrorVerbosity, (PGconn * conn, PGVerbosity verbosity), (conn, verbosity),
       PQERRORS_DEFAULT)
PBX_PQ(ConnStatusType, PQstatus, (const PGconn *conn), (conn), CONNECTION_BAD)
PBX_PQ(char *, PQerrorMessage, (const PGconn *conn), (conn), const_cast<char *>(NotLoaded))
PBX_PQ(void, PQfinish, (PGconn * conn), (conn), void())
PBX_PQ(int, PQsocket, (const PGconn *conn), (conn), -1)
PBX_PQ(PQnoticeProcessor, PQsetNoticeProcessor, (PGconn * conn, PQnoticeProcessor proc, void *arg),
       (conn, proc, arg), nullptr)
PBX_PQ(int, PQconnectionUsedPassword, (const PGconn *conn), (conn), 0)
PBX_PQ(int, PQconnectionNeedsPassword, (const PGconn *conn), (conn), 0)
PBX_PQ(int, PQbackendPID, (const PGconn *conn), (conn), 0)
PBX_PQ(PGresult *, PQexec, (PGconn * conn, const char *query), (conn, query), nullptr)
PBX_PQ(PGresult *, PQexecParams,
       (PGconn * conn, const char *command, int nParams, const Oid *paramTypes,
        const char *const *paramValues, const int *paramLengths, const int *paramFormats, int resultFormat),
       (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat), nullptr)
PBX_PQ(ExecStatusType, PQresultStatus, (const PGresult *res), (res), PGRES_FATAL_ERROR)
PBX_PQ(char *, PQresultErrorMessage, (const PGresult *res), (res), const_cast<char *>(NotLoaded))
PBX_PQ(char *, PQresultErrorField, (const PGresult *res, int fieldcode), (res, fieldcode), nullptr)
PBX_PQ(int, PQntuples, (const PGresult *res), (res), 0)
PBX_PQ(char *, PQgetvalue, (const PGresult *res, int row, int field), (res, row, field), nullptr)
PBX_PQ(int, PQgetlength, (const PGresult *res, int row, int field), (res, row, field), 0)
PBX_PQ(char *, PQcmdTuples, (PGresult * res), (res), nullptr)
PBX_PQ(void, PQclear, (PGresult * res), (res), void())
PBX_PQ(PGnotify *, PQnotifies, (PGconn * conn), (conn), nullptr)
PBX_PQ(int, PQconsumeInput, (PGconn * conn), (conn), 0)
PBX_PQ(void, PQfreemem, (void *ptr), (ptr), void())
