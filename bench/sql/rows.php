<?php
// 100,000 rows inserted in one transaction with a bound statement, then
// read back into an array and one column summed.
$db = new SQLite3('bench.db');
$db->exec('begin');
$db->exec('create table rows(id integer, name text, amount integer)');
$insert = $db->prepare('insert into rows values(:id, :name, :amount)');
for ($id = 1; $id <= 100000; $id++) {
    $insert->bindValue(':id', $id);
    $insert->bindValue(':name', "row $id");
    $insert->bindValue(':amount', $id % 97);
    $insert->execute();
    $insert->reset();
}
$result = $db->query('select id, name, amount from rows');
$rows = [];
while ($row = $result->fetchArray(SQLITE3_ASSOC))
    $rows[] = $row;
$sum = 0;
foreach ($rows as $row)
    $sum += $row['amount'];
$db->exec('commit');
echo "rows " . count($rows) . " sum $sum\n";
