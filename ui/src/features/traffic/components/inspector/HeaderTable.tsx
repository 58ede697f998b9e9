// Header names and values as rows of text.
import styles from "./Inspector.module.css";

export function HeaderTable({ headers }: { headers: Record<string, string> | undefined }) {
  const rows = Object.entries(headers ?? {});
  if (rows.length === 0) return <p className={styles.none}>No headers</p>;
  return (
    <table className={styles.table}>
      <tbody>
        {rows.map(([name, value]) => (
          <tr key={name}>
            <th scope="row">{name}</th>
            <td>{value}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
