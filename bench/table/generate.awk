# The benchmark's data: a header and ROWS rows of five tab-separated
# columns; names and values are distinct, so every sort has one answer.
BEGIN {
    print "id\tname\tgroup\tvalue\tnote"
    for (i = 1; i <= ROWS; i++)
        printf "%d\tw%07d\t%d\t%d.%02d\tnote %d of the row\n", i, (i * 104729) % 1000003, i % 10,
            int(((i * 7919) % 100003) / 100), ((i * 7919) % 100003) % 100, i
}
